#include "engine/core/component.h"

#include "engine/core/runtime.h"

namespace Engine {

Component::Component(const Component& other) : Object(other), m_enabled(other.m_enabled) {}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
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

} // namespace Engine
