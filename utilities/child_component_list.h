#pragma once
// ChildComponentList<ComponentType>: a live, cached view of the components of one type below a
// scene object (never on the object itself; optionally only on its immediate children), sorted by
// their objects' names in natural order ("Item2" before "Item10"), with lookup by index and by name.
//
// The view is searched on first need and kept; an empty result is not kept, so every read searches
// again until something is found. The index by name is rebuilt whenever the list is, so `Contains`
// and `Count` never disagree. Changing a setting, Add, Remove and Clear mark the view for refresh.

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "utilities/natural_sort_comparer.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Orvale::Utilities::Collections {

template <class ComponentType>
class ChildComponentList {
public:
    using Handle = Engine::Ref<ComponentType>;

    ChildComponentList() = default;
    ChildComponentList(Engine::SceneObject* sceneObject_, bool findImmediateChildrenOnly_, bool sortingDisabled_)
        : sceneObject(sceneObject_), findImmediateChildrenOnly(findImmediateChildrenOnly_),
          sortingDisabled(sortingDisabled_) {
        SetNeedsRefresh();
    }

    // --- settings (a different value marks the view for refresh) ---------------------------------
    Engine::SceneObject* SceneObject() const { return sceneObject.Get(); }
    void SetSceneObject(Engine::SceneObject* value) {
        if (sceneObject.Get() == value && sceneObject.IsNull() == (value == nullptr))
            return;
        sceneObject = value;
        SetNeedsRefresh();
    }
    bool FindImmediateChildrenOnly() const { return findImmediateChildrenOnly; }
    void SetFindImmediateChildrenOnly(bool value) {
        if (findImmediateChildrenOnly == value)
            return;
        findImmediateChildrenOnly = value;
        SetNeedsRefresh();
    }
    bool SortingDisabled() const { return sortingDisabled; }
    void SetSortingDisabled(bool value) {
        if (sortingDisabled == value)
            return;
        sortingDisabled = value;
        SetNeedsRefresh();
    }

    /// Drops the cached list and name index; the next read searches again.
    void SetNeedsRefresh() {
        components.reset();
        componentsByName.reset();
    }

    /// The components found, searched when nothing is cached (an empty result is not cached).
    const std::vector<Handle>& Components() {
        if (components && !components->empty())
            return *components;
        std::vector<Handle> found;
        FindComponents(found);
        if (!sortingDisabled)
            found = SortComponents(std::move(found));
        components = std::move(found);
        // The index was built from what is no longer the list.
        componentsByName.reset();
        return *components;
    }

    /// The components by their objects' names (a later one of the same name wins).
    const std::map<std::string, Handle>& ComponentsByName() {
        const std::vector<Handle>& list = Components();
        if (!componentsByName) {
            std::map<std::string, Handle> byName;
            for (const Handle& h : list)
                if (ComponentType* c = h.Get())
                    byName[c->sceneObject().name] = h;
            componentsByName = std::move(byName);
        }
        return *componentsByName;
    }

    /// The component at `index`; an error and null outside the list.
    ComponentType* operator[](int index) {
        const std::vector<Handle>& list = Components();
        if (index < 0 || static_cast<size_t>(index) >= list.size()) {
            Engine::Log::Error("[ChildComponentList] index " + std::to_string(index) + " is outside the " +
                               std::to_string(list.size()) + " components");
            return nullptr;
        }
        return list[static_cast<size_t>(index)].Get();
    }
    /// The component whose object has that name, or null.
    ComponentType* operator[](const std::string& name) {
        const auto& byName = ComponentsByName();
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second.Get();
    }

    /// Makes the item's object a child of the root (keeping its place in the world).
    void Add(ComponentType* item) {
        Engine::SceneObject* root = sceneObject.Get();
        if (!root || !item)
            return;
        item->transform().SetParent(&root->transform, true);
        SetNeedsRefresh();
    }
    /// Detaches and destroys the object of every listed component.
    void Clear() {
        if (!sceneObject)
            return;
        const std::vector<Handle> list = Components();
        for (const Handle& h : list)
            RemoveImpl(h.Get());
        SetNeedsRefresh();
    }
    /// True when a listed component's object has the name of the item's object (a match by name).
    bool Contains(ComponentType* item) {
        if (!item)
            return false;
        return ComponentsByName().count(item->sceneObject().name) > 0;
    }
    /// Copies the components into `array` from `arrayIndex` on; an error when they do not fit.
    void CopyTo(std::vector<ComponentType*>& array, int arrayIndex) {
        const std::vector<Handle>& list = Components();
        if (arrayIndex < 0 || static_cast<size_t>(arrayIndex) + list.size() > array.size()) {
            Engine::Log::Error("[ChildComponentList] CopyTo: the components do not fit from that index");
            return;
        }
        for (size_t i = 0; i < list.size(); ++i)
            array[static_cast<size_t>(arrayIndex) + i] = list[i].Get();
    }
    /// Detaches and destroys the item's object when it is listed (by name); true when it was.
    bool Remove(ComponentType* item) {
        if (!Contains(item))
            return false;
        RemoveImpl(item);
        SetNeedsRefresh();
        return true;
    }
    int Count() { return static_cast<int>(Components().size()); }
    bool IsReadOnly() const { return false; }
    /// The position of `item` in the list, or -1.
    int IndexOf(ComponentType* item) {
        const std::vector<Handle>& list = Components();
        for (size_t i = 0; i < list.size(); ++i)
            if (item && list[i].Get() == item)
                return static_cast<int>(i);
        return -1;
    }
    typename std::vector<Handle>::const_iterator begin() { return Components().begin(); }
    typename std::vector<Handle>::const_iterator end() { return Components().end(); }

protected:
    /// Every ComponentType below the root (inactive ones included, depth first), not on the root
    /// itself, and only on its immediate children when asked.
    void FindComponents(std::vector<Handle>& list) const {
        Engine::SceneObject* root = sceneObject.Get();
        if (!root)
            return;
        for (ComponentType* c : root->GetComponentsInChildren<ComponentType>(true)) {
            Engine::SceneObject& owner = c->sceneObject();
            if (&owner == root)
                continue;
            if (findImmediateChildrenOnly && owner.parent() != root)
                continue;
            list.emplace_back(c);
        }
    }
    /// A new list ordered by the objects' names in natural order; equal names keep their order.
    static std::vector<Handle> SortComponents(std::vector<Handle> list) {
        NaturalSortComparer<std::string> comparer(true);
        std::stable_sort(list.begin(), list.end(), [&](const Handle& a, const Handle& b) {
            return comparer.Compare(a->sceneObject().name, b->sceneObject().name) < 0;
        });
        return list;
    }
    /// Detaches the item's object from its parent and destroys it (at the end of the frame).
    static void RemoveImpl(ComponentType* item) {
        if (!item)
            return;
        Engine::SceneObject& owner = item->sceneObject();
        owner.transform.SetParent(nullptr, true);
        Engine::Destroy(&owner);
    }

    Engine::Ref<Engine::SceneObject> sceneObject;
    bool findImmediateChildrenOnly = false;
    bool sortingDisabled = false;
    std::optional<std::vector<Handle>> components;
    std::optional<std::map<std::string, Handle>> componentsByName;
};

} // namespace Orvale::Utilities::Collections
