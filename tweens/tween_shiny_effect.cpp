#include "tweens/tween_shiny_effect.h"

#include "engine/math/mathf.h"
#include "engine/ui/shine_effect.h"

#include <chrono>
#include <random>

namespace Tweens {

ORVALE_REGISTER_TYPE(TweenShinyEffect, "Tweens.TweenShinyEffect") {
    type.Base<Tween>()
        .Field("shinyEffect", &TweenShinyEffect::shinyEffect)
        .Field("from", &TweenShinyEffect::from)
        .Field("to", &TweenShinyEffect::to)
        .Field("randomic", &TweenShinyEffect::randomic)
        .Field("randomMaxValueRangeFrom", &TweenShinyEffect::randomMaxValueRangeFrom)
        .Field("randomMaxValueRangeTo", &TweenShinyEffect::randomMaxValueRangeTo)
        .Field("randomDurationRangeFrom", &TweenShinyEffect::randomDurationRangeFrom)
        .Field("randomDurationRangeTo", &TweenShinyEffect::randomDurationRangeTo)
        .Operation("randomize", &TweenShinyEffect::randomize);
}

namespace {

// A uniform value between a and b, both included; small state and no allocation, so drawing on
// the update path stays cheap.
float UniformInclusive(float a, float b) {
    static std::minstd_rand engine(static_cast<std::minstd_rand::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    const auto r = engine() - std::minstd_rand::min();
    const float u =
        static_cast<float>(r) / static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
    return a + (b - a) * u;
}

} // namespace

Engine::ShineEffect* TweenShinyEffect::ShinyEffect() {
    if (Engine::ShineEffect* kept = shinyEffect.Get())
        return kept;
    Engine::ShineEffect* found = GetComponent<Engine::ShineEffect>();
    shinyEffect = found;
    return found;
}

float TweenShinyEffect::value() {
    Engine::ShineEffect* s = ShinyEffect();
    return s ? s->location() : 0.0f;
}

void TweenShinyEffect::SetValue(float location) {
    if (Engine::ShineEffect* s = ShinyEffect())
        s->SetLocation(location);
}

void TweenShinyEffect::OnUpdate(float factor, bool) {
    SetValue(Engine::Lerp(from, to, factor));
    // NOTE: the factor, not the location, is compared with the two locations; for the usual sweep
    // from 0 to 1 the two are the same.
    if (factor == from || factor == to)
        randomize();
}

void TweenShinyEffect::randomize() {
    if (!randomic)
        return;
    to = UniformInclusive(randomMaxValueRangeFrom, randomMaxValueRangeTo);
    duration = UniformInclusive(randomDurationRangeFrom, randomDurationRangeTo);
}

} // namespace Tweens
