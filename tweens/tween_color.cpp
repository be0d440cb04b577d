/*
 * Drives one colour into up to three components of an object as Tween delivers the eased factor.
 * Reading takes the first component found in a fixed order, while writing reaches each one, so
 * parts that began with different colours share one from the first sample on.
 */
#include "tweens/tween_color.h"

#include "engine/ui/graphic.h"
#include "engine/ui/sprite_display.h"
#include "tweens/light.h"

namespace Tweens {

ORVALE_REGISTER_TYPE(TweenColor, "Tweens.TweenColor") {
    type.Base<Tween>()
        .Field("from", &TweenColor::from)
        .Field("to", &TweenColor::to)
        .Operation("SetCurrentValueToStart", &TweenColor::SetCurrentValueToStart)
        .Operation("SetCurrentValueToEnd", &TweenColor::SetCurrentValueToEnd);
}

void TweenColor::Cache() {
    if (mCached)
        return;
    // Marks the search as done even when it finds nothing, so components added later are ignored.
    mCached = true;
    mMat = GetComponent<Engine::SpriteDisplay>();
    mLight = GetComponent<Light>();
    mGraphic = GetComponent<Engine::Graphic>();
}

Engine::ColorRGBA TweenColor::value() {
    Cache();
    if (Engine::Graphic* g = mGraphic.Get())
        return g->color();
    if (Engine::SpriteDisplay* r = mMat.Get())
        return r->material().GetColor(Engine::Material::kColor);
    if (Light* l = mLight.Get())
        return l->color;
    return Engine::ColorRGBA::Black();
}

void TweenColor::SetValue(Engine::ColorRGBA color) {
    Cache();
    if (Engine::Graphic* g = mGraphic.Get())
        g->SetColor(color);
    if (Engine::SpriteDisplay* r = mMat.Get())
        r->material().SetColor(Engine::Material::kColor, color);
    if (Light* l = mLight.Get()) {
        l->color = color;
        // Alpha does not count: (0.005, 0, 0) switches the light off at full opacity too, and
        // (0.01, 0.01, 0.01) switches it on. Each write decides afresh, overriding an enabled
        // state set elsewhere.
        l->SetEnabled((color.r + color.g) + color.b > 0.01f);
    }
}

void TweenColor::OnUpdate(float factor, bool) {
    SetValue(Engine::ColorRGBA::Lerp(from, to, factor));
}

TweenColor* TweenColor::Begin(Engine::SceneObject* target, float duration, Engine::ColorRGBA color) {
    TweenColor* t = Tween::Begin<TweenColor>(target, duration);
    if (!t)
        return nullptr;
    // The current colour must be taken before the last step, which for a duration of 0 or less
    // writes the end colour at once.
    t->from = t->value();
    t->to = color;
    t->EndAtOnceWithoutDuration(duration);
    return t;
}

} // namespace Tweens
