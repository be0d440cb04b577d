/*
 * Places scene objects by walking the parent chain: world values are computed on each call from
 * the local ones, and the world setters convert back to local through the parent. Hierarchy edits
 * move the owning unique_ptr between the child and root lists, so an object keeps its address
 * while its place changes. The runtime, when there is one, is told after an edit is complete.
 */
#include "engine/core/transform.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

#include <algorithm>

namespace Engine {

namespace {

int IndexIn(const std::vector<std::unique_ptr<SceneObject>>& list, const SceneObject* object) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == object)
            return static_cast<int>(i);
    return -1;
}

// A zero scale has no inverse; giving 0 keeps infinities and NaN out of the local values.
float SafeDivide(float a, float b) {
    return b != 0 ? a / b : 0;
}

} // namespace

// The parent is tested first because a child can carry a scene pointer too, yet it is not among
// that scene's roots.
std::vector<std::unique_ptr<SceneObject>>* Transform::OwningList() const {
    if (m_owner->m_parent)
        return &m_owner->m_parent->m_children;
    if (m_owner->m_scene)
        return &m_owner->m_scene->m_roots;
    return nullptr;
}

Transform* Transform::parent() const {
    return m_owner->parent() ? &m_owner->parent()->transform : nullptr;
}

int Transform::childCount() const {
    return static_cast<int>(m_owner->children().size());
}

Transform* Transform::GetChild(int index) const {
    const auto& c = m_owner->children();
    if (index < 0 || index >= static_cast<int>(c.size())) {
        Log::Error("Transform child index " + std::to_string(index) + " out of range", m_owner);
        return nullptr;
    }
    return &c[index]->transform;
}

// One name is taken per pass: "Map/Robot" looks for "Map" here, then for "Robot" under it. Among
// siblings of the same name the first is followed, with no return to the others if the rest of the
// path fails. An empty path gives this transform itself.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty() && current) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const auto& child : current->m_owner->children())
            if (child->name == part) {
                next = &child->transform;
                break;
            }
        current = next;
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &other)
            return true;
    return false;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = localPosition + localRotation * Vec3::Scale(localScale, local);
    return parent() ? parent()->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse order, outermost ancestor first, then position, rotation and
// scale. With no parent or rotation, position x 10 and scale x 2, world x 14 becomes (14 - 10) / 2
// = 2.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = parent() ? parent()->InverseTransformPoint(world) : world;
    Vec3 q = Quaternion::Inverse(localRotation) * (p - localPosition);
    return {SafeDivide(q.x, localScale.x), SafeDivide(q.y, localScale.y), SafeDivide(q.z, localScale.z)};
}

// The own position is already in the parent's space, so the own rotation and scale play no part.
Vec3 Transform::position() const {
    return parent() ? parent()->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
    localPosition = parent() ? parent()->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
    return parent() ? parent()->rotation() * localRotation : localRotation;
}

// World rotation is parent times local, so the parent's inverse must multiply from the left.
void Transform::SetRotation(Quaternion world) {
    localRotation = parent() ? Quaternion::Inverse(parent()->rotation()) * world : world;
}

Vec3 Transform::lossyScale() const {
    return parent() ? Vec3::Scale(parent()->lossyScale(), localScale) : localScale;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SceneObject& self = *m_owner;
    if (newParent == parent())
        return;
    // IsChildOf also accepts the object itself. Moving it under its own descendant would make a
    // cycle of owners cut off from the scene.
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("Cannot make an object a child of itself or of its own descendant", &self);
        return;
    }
    Scene* oldScene = self.scene();
    auto* from = OwningList();
    if (!from) {
        Log::Error("A template's root cannot be moved", &self);
        return;
    }
    // World values must be read before relinking, while the old parent chain still applies.
    Vec3 worldPos = position();
    Quaternion worldRot = rotation();
    Vec3 worldScale = lossyScale();

    int index = IndexIn(*from, &self);
    // The local pointer keeps the object alive between the two lists; erasing then removes only
    // the emptied slot, and `self` stays valid.
    std::unique_ptr<SceneObject> owned = std::move((*from)[index]);
    from->erase(from->begin() + index);

    Scene* newScene = newParent ? newParent->m_owner->scene() : oldScene;
    // A child detached from a tree without a scene, such as a template's, becomes a root of the
    // active scene.
    if (!newScene && !newParent && Runtime::CurrentOrNull())
        newScene = Runtime::Current().activeScene();
    self.m_parent = newParent ? newParent->m_owner : nullptr;
    if (newParent)
        newParent->m_owner->m_children.push_back(std::move(owned));
    else
        newScene->m_roots.push_back(std::move(owned));
    if (newScene != oldScene)
        self.SetSceneRecursive(newScene);

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // The new local scale is the old world scale over the parent's: 6 under a parent of 2
        // gives 3.
        Vec3 ps = parent() ? parent()->lossyScale() : Vec3::One();
        localScale = {SafeDivide(worldScale.x, ps.x), SafeDivide(worldScale.y, ps.y),
                      SafeDivide(worldScale.z, ps.z)};
    }
    // Comes last, so that the runtime sees the final parent, scene and local values; a new parent
    // can change whether the object is active.
    if (Runtime* rt = Runtime::CurrentOrNull()) {
        rt->StructureChanged();
        rt->ObjectActivationChanged(self);
    }
}

int Transform::GetSiblingIndex() const {
    auto* list = OwningList();
    return list ? IndexIn(*list, m_owner) : 0;
}

void Transform::SetSiblingIndex(int index) {
    auto* list = OwningList();
    if (!list)
        return;
    int from = IndexIn(*list, m_owner);
    // The index is the final position, clamped to the list: with four siblings, -1 becomes 0 and 9
    // becomes 3.
    int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    if (from == to)
        return;
    auto owned = std::move((*list)[from]);
    list->erase(list->begin() + from);
    // The erase has already shifted later siblings down, so `to` needs no correction: moving A to
    // 2 in A B C D gives B C D, then B C A D.
    list->insert(list->begin() + to, std::move(owned));
    if (Runtime* rt = Runtime::CurrentOrNull())
        rt->StructureChanged();
}

void Transform::SetAsLastSibling() {
    auto* list = OwningList();
    if (list)
        SetSiblingIndex(static_cast<int>(list->size()) - 1);
}

} // namespace Engine
