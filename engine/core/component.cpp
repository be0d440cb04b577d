/*
 * Gives components their memory and passes their requests on to the Runtime. Small components are
 * cut from large chunks and recycled through one free list per size class, while larger ones use
 * the global allocator. Routines and timed calls are not kept here: each call goes to the current
 * Runtime together with the component it concerns. The last part runs the scene-data hooks of a
 * component's fields and then those of the component itself.
 */
#include "engine/core/component.h"

#include "engine/core/runtime.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace Engine {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false; // the address checker sees every component allocation on its own
#else
constexpr bool kPooled = true;
#endif

// Size-class pools, main thread only like every other scene-graph operation. Freed blocks are
// reused by the next component of the same class; chunks are never returned.
class ComponentPool {
public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kMaxPooled = 512;
    static constexpr std::size_t kChunk = 64 * 1024;

    void* Allocate(std::size_t size) {
        // Rounds up to whole granules: 40 bytes give (40 + 15) / 16 = 3, a 48-byte block. Class 32
        // (512 bytes) is the last pooled one, so 513 bytes go to the global allocator.
        std::size_t cls = (size + kGranule - 1) / kGranule;
        if (!kPooled || cls * kGranule > kMaxPooled)
            return ::operator new(size);
        if (void* p = m_free[cls]) {
            // A free block holds the address of the next free one in its own first bytes, so the
            // lists need no extra memory.
            m_free[cls] = *static_cast<void**>(p);
            return p;
        }
        std::size_t bytes = cls * kGranule;
        if (m_left < bytes) {
            // What is left of the old chunk is too small for this block and is not used again.
            m_chunks.push_back(static_cast<char*>(::operator new(kChunk)));
            m_next = m_chunks.back();
            m_left = kChunk;
        }
        void* p = m_next;
        m_next += bytes;
        m_left -= bytes;
        return p;
    }
    // The size must be the one given to Allocate, as it alone selects the list. The virtual
    // destructor ensures this, because delete then passes the size of the most derived type.
    void Free(void* p, std::size_t size) {
        std::size_t cls = (size + kGranule - 1) / kGranule;
        if (!kPooled || cls * kGranule > kMaxPooled) {
            ::operator delete(p);
            return;
        }
        *static_cast<void**>(p) = m_free[cls];
        m_free[cls] = p;
    }

private:
    void* m_free[kMaxPooled / kGranule + 1] = {};
    std::vector<char*> m_chunks;
    char* m_next = nullptr;
    std::size_t m_left = 0;
};

ComponentPool& Pool() {
    static ComponentPool* pool = new ComponentPool(); // outlives every static component
    return *pool;
}

} // namespace

void* Component::operator new(std::size_t size) {
    return Pool().Allocate(size);
}
void Component::operator delete(void* p, std::size_t size) noexcept {
    Pool().Free(p, size);
}

// Only the enabled flag is copied; the other members take their defaults, so the copy's per-frame
// steps are tried afresh.
Component::Component(const Component& other) : Object(other), m_enabled(other.m_enabled) {}

void Component::EveryFrame() {
    m_hasEveryFrame = false;
    if (Runtime* rt = Runtime::CurrentOrNull())
        rt->StructureChanged();
}

void Component::AfterUpdates() {
    m_hasAfterUpdates = false;
    if (Runtime* rt = Runtime::CurrentOrNull())
        rt->StructureChanged();
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // The flag is already changed here, so the refresh sees the new value. Without an owner the
    // flag is merely stored.
    if (m_owner)
        if (Runtime* rt = Runtime::CurrentOrNull())
            rt->RefreshComponent(*this);
}

const TypeInfo* Component::type() const {
    return TypeRegistry::Get().TypeOf(*this);
}

RoutineHandle Component::StartRoutine(Routine routine, std::string_view name) {
    return Runtime::Current().StartRoutine(*this, std::move(routine), name);
}

void Component::StopRoutine(std::string_view name) {
    Runtime::Current().StopRoutines(*this, name, false);
}
void Component::StopRoutine(const RoutineHandle& handle) {
    Runtime::Current().StopRoutine(handle);
}
void Component::StopAllRoutines() {
    Runtime::Current().StopRoutines(*this, {}, true);
}

void Component::Invoke(std::string_view operation, float delay) {
    // A period of 0 marks a call that happens once.
    Runtime::Current().ScheduleInvoke(*this, operation, delay, 0);
}

void Component::InvokeRepeating(std::string_view operation, float delay, float period) {
    Runtime::Current().ScheduleInvoke(*this, operation, delay, period);
}

void Component::CancelInvoke(std::string_view operation) {
    Runtime::Current().CancelInvoke(*this, operation);
}

bool Component::IsInvoking(std::string_view operation) const {
    return Runtime::Current().IsInvoking(*this, operation);
}

namespace {

// Calls `step` on every hooked field of `component` (base types first), then on the component.
template <class Step>
void VisitSceneDataHooks(Component& component, Step step) {
    // The chain is gathered from the derived type up to the root, then walked backwards so that
    // base fields come first. An unregistered type gives an empty chain, leaving only the
    // component's own hooks.
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = component.type(); t; t = t->Base())
        chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const FieldInfo& field : (*it)->fields)
            if (field.hooks)
                if (ISceneDataHooks* hooks = field.hooks(&component))
                    step(*hooks);
    if (auto* own = dynamic_cast<ISceneDataHooks*>(&component))
        step(*own);
}

} // namespace

void RunBeforeSceneDataWrite(Component& component) {
    VisitSceneDataHooks(component, [](ISceneDataHooks& h) { h.OnBeforeSceneDataWrite(); });
}

void RunAfterSceneDataRead(Component& component) {
    VisitSceneDataHooks(component, [](ISceneDataHooks& h) { h.OnAfterSceneDataRead(); });
}

} // namespace Engine
