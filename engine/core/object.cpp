#include "engine/core/object.h"

#include <cassert>

namespace Engine {

const CloneRemap* CloneRemap::active = nullptr;

std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
    // Slot 0 is never handed out, so a zero id is always null. The table is never destroyed:
    // objects held by other statics (templates cached by Resources) release their ids during the
    // process's static destruction, which may come after this function's statics are gone.
    static auto* slots = new std::vector<Slot>(1);
    return *slots;
}

namespace {
uint32_t g_freeHead = 0; // 0: no free slot
}

ObjectId ObjectTable::Reserve() {
    auto& s = Slots();
    uint32_t index;
    if (g_freeHead != 0) {
        index = g_freeHead;
        g_freeHead = s[index].nextFree;
    } else {
        index = static_cast<uint32_t>(s.size());
        s.push_back({});
    }
    s[index].object = nullptr;
    return {index, s[index].generation};
}

ObjectId ObjectTable::Acquire(Object* object) {
    ObjectId id = Reserve();
    Slots()[id.slot].object = object;
    return id;
}

void ObjectTable::Bind(ObjectId id, Object* object) {
    auto& s = Slots();
    assert(id.slot < s.size() && s[id.slot].generation == id.generation);
    s[id.slot].object = object;
}

void ObjectTable::Release(ObjectId id) {
    auto& s = Slots();
    if (id.IsNull() || id.slot >= s.size() || s[id.slot].generation != id.generation)
        return;
    Slot& slot = s[id.slot];
    slot.object = nullptr;
    // Generation 0 is reserved for the null id.
    slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
    slot.nextFree = g_freeHead;
    g_freeHead = id.slot;
}

Object::Object() : m_id(ObjectTable::Acquire(this)) {}

Object::Object(const Object& other) {
    // A clone takes the id reserved for it, so handles inside the template can be remapped to it.
    ObjectId mapped = CloneRemap::active ? CloneRemap::active->Map(other.m_id) : ObjectId{};
    if (!mapped.IsNull() && mapped != other.m_id && ObjectTable::Resolve(mapped) == nullptr) {
        m_id = mapped;
        ObjectTable::Bind(m_id, this);
    } else {
        m_id = ObjectTable::Acquire(this);
    }
}

Object::~Object() {
    ReleaseId();
}

void Object::ReleaseId() {
    ObjectTable::Release(m_id);
    m_id = {};
}

} // namespace Engine
