#pragma once
// Identity of engine objects and weak handles to them.
//
// Every scene object, component and scene has a slot in one process-wide table. A handle
// (`Ref<T>`) keeps the slot index and its generation; once the object is gone the slot's
// generation moves on and every handle to it reads as absent ("missing or destroyed").

#include <cstdint>
#include <type_traits>
#include <vector>

namespace Engine {

class Object;

/// Index plus generation of an object's slot; the zero id is the null id.
struct ObjectId {
    uint32_t slot = 0;
    uint32_t generation = 0;
    constexpr bool IsNull() const { return generation == 0; }
    friend constexpr bool operator==(ObjectId a, ObjectId b) = default;
};

/// The process-wide slot table behind ObjectId.
class ObjectTable {
public:
    /// Takes a free slot for `object` and returns its id.
    static ObjectId Acquire(Object* object);
    /// Takes a free slot without an object yet (cloning gives ids before the copies exist).
    static ObjectId Reserve();
    /// Puts `object` into a reserved slot.
    static void Bind(ObjectId id, Object* object);
    /// Frees the slot; every id of it reads absent from now on.
    static void Release(ObjectId id);
    /// The live object of `id`, or null.
    static Object* Resolve(ObjectId id) {
        auto& s = Slots();
        if (id.slot >= s.size())
            return nullptr;
        const Slot& slot = s[id.slot];
        return slot.generation == id.generation ? slot.object : nullptr;
    }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
        uint32_t nextFree = 0;
    };
    static std::vector<Slot>& Slots();
};

/// Remaps ids while a template is being cloned, so references inside the template point into the clone.
struct CloneRemap {
    /// Returns the id a copied handle should hold.
    virtual ObjectId Map(ObjectId source) const = 0;
    virtual ~CloneRemap() = default;
    static const CloneRemap* active;
};

/// Base of everything a handle can point to. Not copyable as an identity: a copy gets a new id.
class Object {
public:
    Object();
    Object(const Object& other);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    ObjectId id() const { return m_id; }
    /// True until the engine has carried out the object's destruction.
    bool IsAlive() const { return !m_id.IsNull(); }

protected:
    /// Frees the id early (destruction done); the C++ object may live on briefly.
    void ReleaseId();

private:
    ObjectId m_id;
};

/// A weak handle to an engine object of type T; reads as absent once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* object) : m_id(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : m_id(other.id()) {}

    Ref(const Ref& other) : m_id(CloneRemap::active ? CloneRemap::active->Map(other.m_id) : other.m_id) {}
    Ref& operator=(const Ref& other) {
        m_id = CloneRemap::active ? CloneRemap::active->Map(other.m_id) : other.m_id;
        return *this;
    }

    /// The object, or null when it is missing or destroyed.
    T* Get() const { return static_cast<T*>(ObjectTable::Resolve(m_id)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    /// True for a handle that never pointed anywhere (as opposed to one whose target is gone).
    bool IsNull() const { return m_id.IsNull(); }
    ObjectId id() const { return m_id; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

    /// Builds a handle from a raw id; the caller guarantees the id is of a T.
    static Ref FromId(ObjectId id) {
        Ref r;
        r.m_id = id;
        return r;
    }

private:
    ObjectId m_id;
};

} // namespace Engine
