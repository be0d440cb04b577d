/*
 * Fades an object by writing one alpha to each of up to three components. Tween supplies the eased
 * factor, OnUpdate turns it into an alpha between the two ends, and SetValue writes it out.
 * Reading and writing share the handles that Cache fills.
 */
#include "tweens/tween_alpha.h"

#include "engine/math/mathf.h"
#include "engine/ui/graphic.h"
#include "engine/ui/group_fader.h"
#include "engine/ui/sprite_display.h"

namespace Tweens {

ORVALE_REGISTER_TYPE(TweenAlpha, "Tweens.TweenAlpha") {
    type.Base<Tween>().Field("from", &TweenAlpha::from).Field("to", &TweenAlpha::to);
}

void TweenAlpha::Cache() {
    if (cached)
        return;
    // Set whether or not anything is found, so a component added after the first use is not picked
    // up.
    cached = true;
    groupFader = GetComponent<Engine::GroupFader>();
    graphic = GetComponent<Engine::Graphic>();
    material = GetComponent<Engine::SpriteDisplay>();
}

float TweenAlpha::value() {
    Cache();
    if (Engine::Graphic* g = graphic.Get())
        return g->color().a;
    if (Engine::GroupFader* f = groupFader.Get())
        return f->alpha();
    if (Engine::SpriteDisplay* r = material.Get())
        return r->material().GetColor(Engine::Material::kColor).a;
    return 0;
}

void TweenAlpha::SetValue(float alpha) {
    Cache();
    if (Engine::Graphic* g = graphic.Get()) {
        // The colour is read back on each write, so only alpha changes and red, green and blue set
        // elsewhere survive.
        Engine::ColorRGBA c = g->color();
        c.a = alpha;
        g->SetColor(c);
    }
    if (Engine::GroupFader* f = groupFader.Get())
        f->SetAlpha(alpha);
    if (Engine::SpriteDisplay* r = material.Get()) {
        Engine::ColorRGBA c = r->material().GetColor(Engine::Material::kColor);
        c.a = alpha;
        r->material().SetColor(Engine::Material::kColor, c);
    }
}

void TweenAlpha::OnUpdate(float factor, bool) {
    SetValue(Engine::Lerp(from, to, factor));
}

TweenAlpha* TweenAlpha::Begin(Engine::SceneObject* target, float duration, float alpha) {
    TweenAlpha* t = Tween::Begin<TweenAlpha>(target, duration);
    if (!t)
        return nullptr;
    // The present alpha has to be read before EndAtOnceWithoutDuration, which may already
    // overwrite it.
    t->from = t->value();
    t->to = alpha;
    t->EndAtOnceWithoutDuration(duration);
    return t;
}

} // namespace Tweens
