/*
 * Turns one burst into short-lived child objects and moves them by hand each frame. Burst fills
 * m_stars and restarts the one clock they share, m_elapsed; EveryFrame advances that clock and
 * each star's own motion, and Clear destroys the objects when time is up. An empty m_stars means
 * idle, so a burst that ends, is replaced or is disabled goes through Clear.
 */
#include "tangram/celebration.h"

#include "audio/audio_clip_player.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

#include <cmath>
#include <numbers>

ORVALE_REGISTER_TYPE(Celebration, "Celebration") {
    type.Field("sprite", &Celebration::sprite)
        .Field("count", &Celebration::count)
        .Field("duration", &Celebration::duration)
        .Field("speed", &Celebration::speed)
        .Field("gravity", &Celebration::gravity)
        .Field("size", &Celebration::size)
        .Field("colours", &Celebration::colours)
        .Field("sound", &Celebration::sound);
}

void Celebration::Burst(Engine::Vec3 worldPosition) {
    Clear();
    if (!sprite)
        Engine::Log::Error("[Celebration] No star picture; the stars are plain squares", &sceneObject());
    const Engine::Vec2 from = transform().InverseTransformPoint(worldPosition).XY();
    // A negative count becomes 0: the loop and its division by n are skipped and no star flies,
    // but the sound still plays.
    const int n = count > 0 ? count : 0;
    for (int i = 0; i < n; ++i) {
        // A ring, each star a little off its even place and speed, the same every time.
        const float golden = std::fmod(static_cast<float>(i) * 0.618034f, 1.0f);
        // With 28 stars at speed 560, star 1 has golden 0.618: its angle is 360 * 1.309 / 28,
        // about 16.8 degrees, and its speed 560 * 0.847, about 474.
        const float angle = 2 * std::numbers::pi_v<float> * (static_cast<float>(i) + 0.5f * golden) /
                            static_cast<float>(n);
        const float v = speed * (0.6f + 0.4f * golden);
        Engine::SceneObject* o = Engine::SceneObject::Create("Star");
        o->transform.SetParent(&transform(), false);
        auto* rect = o->AddComponent<Engine::UIRect>();
        rect->SetSizeDelta({size, size});
        rect->SetAnchoredPosition(from);
        auto* image = o->AddComponent<Engine::UIImage>();
        image->SetSprite(sprite);
        image->SetRaycastTarget(false);
        if (!colours.empty())
            image->SetColor(colours[static_cast<size_t>(i) % colours.size()]);
        m_stars.push_back({Engine::Ref<Engine::SceneObject>(o), from,
                           {v * std::cos(angle), v * std::sin(angle) + 0.35f * speed},
                           (i % 2 ? 1.0f : -1.0f) * (180 + 240 * golden), 0});
    }
    m_elapsed = 0;
    if (AudioClipPlayer* player = sound.Get())
        player->Play();
}

void Celebration::EveryFrame() {
    if (m_stars.empty())
        return;
    const float dt = Engine::Time::deltaTime();
    m_elapsed += dt;
    // Tested before the division below, which therefore never sees a duration of 0.
    if (m_elapsed >= duration) {
        Clear();
        return;
    }
    const float fade = 1 - m_elapsed / duration;
    for (Star& s : m_stars) {
        Engine::SceneObject* o = s.object.Get();
        if (!o)
            continue;
        s.velocity.y -= gravity * dt;
        s.at = s.at + s.velocity * dt;
        s.angle += s.spin * dt;
        if (auto* rect = o->GetComponent<Engine::UIRect>())
            rect->SetAnchoredPosition(s.at);
        o->transform.localRotation = Engine::Quaternion::AngleAxis(s.angle, Engine::Vec3::Forward());
        const float scale = 0.6f + 0.4f * fade;
        o->transform.localScale = {scale, scale, 1};
        if (auto* image = o->GetComponent<Engine::UIImage>()) {
            Engine::ColorRGBA c = image->color();
            // Alpha holds at 1 for the first half, then falls: at 1.2 s of 1.6, fade is 0.25 and
            // alpha 0.5. This replaces any alpha given in `colours`.
            c.a = std::min(1.0f, fade * 2);
            image->SetColor(c);
        }
    }
}

// A burst cut short here is dropped, not resumed on the next enable.
void Celebration::OnDisabled() {
    Clear();
}

void Celebration::Clear() {
    for (Star& s : m_stars)
        if (Engine::SceneObject* o = s.object.Get())
            Engine::Destroy(o);
    m_stars.clear();
}
