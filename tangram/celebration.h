#pragma once
// Celebration: a burst of stars over a finished shape. Burst throws `count` stars out from a point
// in a ring, they fly, fall, spin and fade, and are gone `duration` seconds later (game time). The
// object is a UI rectangle that covers the screen and draws above what it celebrates; the stars are
// its children while they fly.

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class Sprite;
}
class AudioClipPlayer;

class Celebration : public Engine::Component {
public:
    /// The star picture.
    std::shared_ptr<Engine::Sprite> sprite;
    /// Stars per burst.
    int32_t count = 28;
    /// Seconds a burst lasts.
    float duration = 1.6f;
    /// Starting speed of a star, canvas units per second (the fastest; the slowest has 60 %).
    float speed = 560;
    /// Downward pull, canvas units per second squared.
    float gravity = 650;
    /// A star's side, canvas units.
    float size = 46;
    /// The stars' colours, used in turn; white when empty.
    std::vector<Engine::ColorRGBA> colours;
    /// Played as a burst starts; none plays nothing.
    Engine::Ref<AudioClipPlayer> sound;

    /// Throws a burst of stars from `worldPosition`; a burst still flying is cleared first.
    void Burst(Engine::Vec3 worldPosition);
    /// True while stars fly.
    bool isPlaying() const { return !m_stars.empty(); }
    /// Stars flying now.
    int starCount() const { return static_cast<int>(m_stars.size()); }

protected:
    void EveryFrame() override;
    void OnDisabled() override;

private:
    struct Star {
        Engine::Ref<Engine::SceneObject> object;
        Engine::Vec2 at, velocity;
        float spin = 0, angle = 0;
    };
    void Clear();

    std::vector<Star> m_stars;
    float m_elapsed = 0;
};
