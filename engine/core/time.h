#pragma once
// The clocks: game time (scaled by the global time scale) and real time, each with the last
// frame's delta. Nothing reads the wall clock directly.

#include <cstdint>

namespace Engine {

class Time {
public:
    /// Seconds of game time since start (scaled).
    static double time();
    /// The last frame's game-time delta (real delta × time scale).
    static float deltaTime();
    /// Seconds of real time since start.
    static double unscaledTime();
    /// The last frame's real-time delta.
    static float unscaledDeltaTime();
    static float timeScale();
    /// Sets the global time scale (0 pauses game time); negative values count as 0.
    static void SetTimeScale(float scale);
    /// Number of frames begun since start.
    static uint64_t frameCount();
};

} // namespace Engine
