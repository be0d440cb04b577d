#pragma once
// The scene renderer: draws the picture of the open scenes — the sprite displays as the main
// camera sees them, then every root canvas in drawing order — into a render texture of the
// screen's size, through the painter.
//
// It keeps the last picture and the draw list it came from. A frame whose draw list is
// unchanged reuses the picture; one where a few commands changed (or changed their drawing order)
// redraws only a few boxes around what they touch. Windowed hosts render every frame and present it; headless hosts render only when a
// picture is asked for (SaveScreenshot, or `--screenshot FILE` after the last frame).

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vec.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace Engine {

class Host;
class RenderTexture;

namespace Detail {
struct DrawCommand;
} // namespace Detail

class SceneRenderer {
public:
    /// What the renderer did so far (tests and benchmarks read it).
    struct Stats {
        uint64_t frames = 0;         // RenderFrame calls
        uint64_t fullRedraws = 0;    // pictures drawn from scratch
        uint64_t partialRedraws = 0; // pictures where only the changed boxes were drawn
        uint64_t reused = 0;         // pictures kept as they were
        size_t commands = 0;         // commands in the last draw list
        size_t painted = 0;          // commands painted into the last picture drawn (full or partial)
        Rect lastDamage;             // the box around all that the last partial redraw drew (painter pixels)
        std::vector<Rect> damageBoxes; // the boxes the last partial redraw drew, each cleared and painted
                                       // from the whole list (painter pixels, pairwise disjoint)
    };

    /// The process's renderer.
    static SceneRenderer& Shared();

    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Brings the picture up to date with the open scenes and returns it.
    const RenderTexture& RenderFrame();
    /// The last picture (null before the first RenderFrame).
    const RenderTexture* frame() const { return m_frame.get(); }
    /// Renders the picture and writes it as a PNG file; false (logged) when it cannot be written.
    bool SaveScreenshot(const std::filesystem::path& file);
    /// The last picture as straight RGBA bytes, top row first (rendering one if there is none);
    /// read back only after the picture changed.
    const std::vector<uint8_t>& FramePixels();

    /// Makes the next RenderFrame draw everything again.
    void Invalidate();
    /// Forgets the picture and the draw list (a new runtime, tests).
    void Reset();
    /// When set, every frame is drawn from scratch (benchmarks compare the two).
    void SetAlwaysRedraw(bool always) { m_alwaysRedraw = always; }
    /// The screen's colour where nothing is drawn, when no main camera gives one.
    ColorRGBA defaultBackground = ColorRGBA::FromBytes(24, 28, 36);
    const Stats& stats() const { return m_stats; }

    /// Tells the renderer (and cameras) that code drew into `texture`, so pictures that show it
    /// are drawn again.
    static void MarkRenderTextureChanged(const RenderTexture* texture);

private:
    std::unique_ptr<RenderTexture> m_frame;
    std::unique_ptr<std::vector<Detail::DrawCommand>> m_last;
    std::unique_ptr<std::vector<Detail::DrawCommand>> m_next;
    ColorRGBA m_lastBackground;
    bool m_valid = false;
    bool m_alwaysRedraw = false;
    bool m_pixelsValid = false;
    std::vector<uint8_t> m_pixels;
    Stats m_stats;
};

namespace UI {

/// Hooks the scene renderer into `host`: windowed, it renders each frame (render phase) and
/// presents the picture; headless, it saves `--screenshot FILE` after the last frame. Linking the
/// UI module adds this as a host start-up step, so a host never calls it itself.
void InstallRenderer(Host& host);

} // namespace UI

} // namespace Engine
