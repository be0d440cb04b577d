#include "engine/anim/animator.h"

#include "engine/anim/animator_controller.h"
#include "engine/anim/sprite_target.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Engine {

// Scene data writes the controller; the animator picks it up when it is enabled.
struct AnimatorFields {
    static constexpr auto controller = &Animator::m_controller;
};

} // namespace Engine

using Engine::Animator;
using Engine::AnimatorFields;

ORVALE_REGISTER_TYPE(Animator, "Engine.Animator") {
    type.Field("controller", AnimatorFields::controller)
        .Field("speed", &Animator::speed)
        .Operation("SetTrigger", &Animator::SetTrigger)
        .Operation("ResetTrigger", &Animator::ResetTrigger)
        .Operation("Play", &Animator::Play);
}

namespace Engine {

namespace {

// Clock values are sums of float frame steps; an exit time this close counts as reached.
constexpr double kTimeSlack = 1e-6;

} // namespace

Animator::Animator(const Animator& other)
    : Component(other), speed(other.speed), m_controller(other.m_controller) {}

Animator::~Animator() = default;

bool Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    if (controller) {
        if (auto fault = controller->Validate()) {
            // No context object: a controller may be set before the animator is attached.
            Log::Error("Animator: controller \"" + controller->name + "\" refused: " + *fault);
            return false;
        }
    }
    m_controller = std::move(controller);
    m_triggers.assign(m_controller ? m_controller->triggers.size() : 0, false);
    m_state = -1;
    if (m_controller) {
        Enter(m_controller->defaultState, 0);
        if (isActiveAndEnabled())
            Apply();
    }
    return true;
}

bool Animator::Ready(std::string_view operation) const {
    if (m_controller)
        return true;
    Log::Error("Animator: " + std::string(operation) + " on an animator without a controller",
               &sceneObject());
    return false;
}

void Animator::SetTrigger(std::string_view trigger) {
    SetTriggerState(trigger, true, "SetTrigger");
}

void Animator::ResetTrigger(std::string_view trigger) {
    SetTriggerState(trigger, false, "ResetTrigger");
}

void Animator::SetTriggerState(std::string_view trigger, bool set, const char* operation) {
    if (!Ready(operation))
        return;
    const int index = m_controller->FindTrigger(trigger);
    if (index < 0) {
        Log::Error("Animator: no trigger \"" + std::string(trigger) + "\" in controller \"" +
                       m_controller->name + "\"",
                   &sceneObject());
        return;
    }
    m_triggers.resize(m_controller->triggers.size(), false);
    m_triggers[static_cast<size_t>(index)] = set;
}

bool Animator::IsTriggerSet(std::string_view trigger) const {
    if (!m_controller)
        return false;
    const int index = m_controller->FindTrigger(trigger);
    return index >= 0 && static_cast<size_t>(index) < m_triggers.size() &&
           m_triggers[static_cast<size_t>(index)];
}

void Animator::Play(std::string_view state) {
    if (!Ready("Play"))
        return;
    const int index = m_controller->FindState(state);
    if (index < 0) {
        Log::Error("Animator: no state \"" + std::string(state) + "\" in controller \"" + m_controller->name +
                       "\"",
                   &sceneObject());
        return;
    }
    Enter(index, 0);
    Apply();
}

const std::string& Animator::currentState() const {
    static const std::string none;
    if (!m_controller)
        return none;
    // Before its first enable an animator whose controller came from scene data waits in the default.
    const int state = m_state >= 0 ? m_state : m_controller->defaultState;
    return m_controller->states[static_cast<size_t>(state)].name;
}

float Animator::normalizedTime() const {
    if (!m_controller || m_state < 0)
        return 0.0f;
    return static_cast<float>(m_time / m_controller->CycleLength(m_state));
}

void Animator::OnEnabled() {
    if (!m_controller)
        return;
    // Scene data may have set the controller without SetController.
    m_triggers.resize(m_controller->triggers.size(), false);
    Enter(m_controller->defaultState, 0);
    Apply();
}

void Animator::OnDisabled() {
    m_triggers.assign(m_triggers.size(), false);
}

void Animator::EveryFrame() {
    if (!m_controller || m_state < 0)
        return;
    const AnimatorState& state = m_controller->states[static_cast<size_t>(m_state)];
    m_time += static_cast<double>(Time::deltaTime()) * speed * state.speed;
    // One transition a frame: each state is seen for at least one frame, as triggers sent one after
    // another expect.
    TakeTransition();
    Apply();
}

bool Animator::TakeTransition() {
    const AnimatorController& c = *m_controller;
    const double cycle = c.CycleLength(m_state);
    const double normalized = m_time / cycle;
    for (bool fromAny : {true, false}) {
        for (const AnimatorTransition& t : c.transitions) {
            if (fromAny ? t.from != AnimatorTransition::AnyState : t.from != m_state)
                continue;
            if (t.trigger >= 0 && !m_triggers[static_cast<size_t>(t.trigger)])
                continue;
            if (t.exitTime && normalized + kTimeSlack < *t.exitTime)
                continue;
            if (t.trigger >= 0)
                m_triggers[static_cast<size_t>(t.trigger)] = false;
            // Past an exit time the time beyond it carries into the next state, so a chain of
            // clips keeps its rhythm whatever the frame rate.
            double carry = 0;
            const float fromSpeed = c.states[static_cast<size_t>(m_state)].speed;
            const float toSpeed = c.states[static_cast<size_t>(t.to)].speed;
            if (t.exitTime && fromSpeed > 0 && toSpeed > 0) {
                const double past = m_time - *t.exitTime * cycle;
                if (past > 0)
                    carry = past / fromSpeed * toSpeed;
            }
            Enter(t.to, carry);
            return true;
        }
    }
    return false;
}

void Animator::Enter(int state, double time) {
    m_state = state;
    m_time = time;
    m_shownSprite.clear(); // the new state shows its own sprite even when it is the same name
}

void Animator::Apply() {
    const AnimatorState& state = m_controller->states[static_cast<size_t>(m_state)];
    if (state.clip < 0)
        return;
    const AnimationClip& clip = m_controller->clips[static_cast<size_t>(state.clip)];
    const float t = clip.LocalTime(m_time);
    clip.ApplyTo(transform(), t);
    const std::string_view sprite = clip.SpriteAt(t);
    if (sprite.empty() || sprite == m_shownSprite)
        return;
    m_shownSprite = std::string(sprite);
    // Collected first: a target may change the object's components when it switches sprites.
    std::vector<Ref<Component>> targets;
    for (const auto& component : sceneObject().components())
        if (dynamic_cast<ISpriteTarget*>(component.get()))
            targets.emplace_back(component.get());
    for (const Ref<Component>& ref : targets)
        if (auto* target = dynamic_cast<ISpriteTarget*>(ref.Get()))
            target->ApplySprite(m_shownSprite);
}

} // namespace Engine
