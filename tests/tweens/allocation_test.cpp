// Running tweens allocate nothing on their update path. The global allocation functions of this
// binary count while a window is open; the frames inside the window run tweens of every kind that
// has no text (and the spring), in repeating styles so none of them ends.

#include "drawing/line/line_wrapper.h"
#include "engine/audio/audio_player.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/group_fader.h"
#include "engine/ui/shine_effect.h"
#include "engine/ui/sprite_display.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_polyline.h"
#include "engine/ui/ui_rect.h"
#include "tests/engine/core/probe.h"
#include "tweens/light.h"
#include "tweens/spring_position.h"
#include "tweens/tween_alpha.h"
#include "tweens/tween_anchored_position.h"
#include "tweens/tween_anchored_size.h"
#include "tweens/tween_color.h"
#include "tweens/tween_fill_amount.h"
#include "tweens/tween_hue.h"
#include "tweens/tween_line_segment.h"
#include "tweens/tween_position.h"
#include "tweens/tween_rotation.h"
#include "tweens/tween_scale.h"
#include "tweens/tween_shiny_effect.h"
#include "tweens/tween_size_delta.h"
#include "tweens/tween_transform.h"
#include "tweens/tween_volume.h"

#include <cstdlib>
#include <iostream>
#include <new>

// The replacements below hand out malloc'd blocks and give them back with free; when the compiler
// inlines one into a new-expression it sees free meet new and warns, though the pair is ours.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
bool g_counting = false;
long g_allocations = 0;

void* Allocate(std::size_t size, std::size_t alignment = 0) {
    if (g_counting)
        ++g_allocations;
    if (size == 0)
        size = 1;
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, static_cast<std::size_t>(a));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, static_cast<std::size_t>(a));
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

using namespace Engine;
using namespace Tweens;

namespace {

class AllocationTest : public Engine::Testing::RuntimeTest {
public:
    /// Allocations made while `work` runs.
    template <class F>
    static long Count(F&& work) {
        g_allocations = 0;
        g_counting = true;
        work();
        g_counting = false;
        return g_allocations;
    }

    template <class T>
    T* Running(SceneObject* o, Tween::Style style, float duration) {
        T* t = o->AddComponent<T>();
        t->style = style;
        t->duration = duration;
        t->method = static_cast<Tween::Method>(kinds++ % 6); // every easing gets its turn
        return t;
    }
    int kinds = 0;
};

TEST_F(AllocationTest, RunningTweensOfEveryKindWithoutTextAllocateNothing) {
    using Style = Tween::Style;
    auto* ui = SceneObject::Create("ui");
    ui->AddComponent<UIRect>();
    ui->AddComponent<UIImage>();
    ui->AddComponent<GroupFader>();
    ui->AddComponent<ShineEffect>();
    Running<TweenAlpha>(ui, Style::PingPong, 0.7f)->to = 0.2f;
    Running<TweenAnchoredPosition>(ui, Style::Loop, 0.9f)->to = {40, 20};
    Running<TweenAnchoredSize>(ui, Style::PingPong, 1.1f)->to = 300;
    Running<TweenSizeDelta>(ui, Style::Loop, 1.3f)->to = {50, 60};
    Running<TweenFillAmount>(ui, Style::PingPong, 0.5f)->from = 0;
    Running<TweenHue>(ui, Style::Loop, 0.8f)->to = 1;
    // The light stays bright, so the tween never switches it (a switch is a structure change the
    // frame loop rebuilds its lists for, not work of the tween).
    auto* colored = SceneObject::Create("colored");
    colored->AddComponent<SpriteDisplay>();
    colored->AddComponent<Light>();
    auto* color = Running<TweenColor>(colored, Style::PingPong, 0.6f);
    color->from = {1, 0.5f, 0, 1};
    color->to = {0, 0.5f, 1, 0.5f};
    auto* shine = Running<TweenShinyEffect>(ui, Style::PingPong, 0.4f);
    shine->from = 0;
    shine->to = 1;
    shine->randomic = true;
    shine->randomMaxValueRangeFrom = shine->randomMaxValueRangeTo = 1;
    shine->randomDurationRangeFrom = 0.3f;
    shine->randomDurationRangeTo = 0.5f;

    auto* moving = SceneObject::Create("moving");
    auto* parent = SceneObject::Create("parent");
    moving->transform.SetParent(&parent->transform);
    Running<TweenPosition>(moving, Style::Loop, 0.75f)->to = {3, 4, 5};
    auto* world = Running<TweenPosition>(moving, Style::PingPong, 0.65f);
    world->worldSpace = true;
    world->to = {1, 1, 1};
    auto* euler = Running<TweenRotation>(moving, Style::PingPong, 0.55f);
    euler->from = {0, 0, 350};
    euler->to = {0, 0, 10};
    auto* slerp = Running<TweenRotation>(moving, Style::Loop, 0.45f);
    slerp->quaternionLerp = true;
    slerp->to = {10, 20, 30};
    Running<TweenScale>(moving, Style::PingPong, 0.35f)->to = {2, 2, 2};

    auto* carried = SceneObject::Create("carried");
    auto* a = SceneObject::Create("a");
    auto* b = SceneObject::Create("b");
    b->transform.localPosition = {10, 0, 0};
    b->transform.SetLocalEulerAngles({0, 0, 90});
    auto* between = Running<TweenTransform>(carried, Style::PingPong, 0.85f);
    between->from = a;
    between->to = b;
    auto* fromPose = SceneObject::Create("fromPose");
    Running<TweenTransform>(fromPose, Style::Loop, 0.95f)->to = b;

    // Volumes stay above 0.01, so the player is never switched either.
    auto* sound = SceneObject::Create("sound");
    auto* player = sound->AddComponent<AudioPlayer>();
    player->SetPlayOnCreation(false);
    auto* volume = Running<TweenVolume>(sound, Style::PingPong, 0.5f);
    volume->from = 0.5f;
    volume->to = 1;

    auto* drawn = SceneObject::Create("drawn");
    auto* polyline = drawn->AddComponent<UIPolyline>();
    polyline->points = {UIPointList{}};
    auto* line = drawn->AddComponent<LineWrapper>();
    line->Reset();
    line->AppendPoints(std::vector<Vec2>{{0, 0}, {100, 0}}, true);
    auto* segment = Running<TweenLineSegment>(drawn, Style::PingPong, 0.3f);
    segment->from = {0, 0};
    segment->to = {100, 50};

    auto* spring = SceneObject::Create("spring");
    SpringPosition::Begin(spring, {1000, 0, 0}, 0.2f);

    // Warm-up: first frames, the lists the frame loop walks, properties that materials add once.
    Step(30);

    // The polyline's own rebuild (which the segment asks for once per sample) is the UI module's
    // work; it is counted once and set against the segment's samples.
    const long perRebuild = Count([&] { polyline->ForceMeshUpdate(); });
    const uint64_t rebuildsBefore = polyline->meshVersion();

    constexpr int kFrames = 600;
    const long allocations = Count([&] { Step(kFrames); });
    const long rebuilds = static_cast<long>(polyline->meshVersion() - rebuildsBefore);
    EXPECT_EQ(rebuilds, kFrames) << "one line rebuild per frame";
    EXPECT_EQ(allocations, rebuilds * perRebuild)
        << "allocations beyond the polyline's rebuilds (" << perRebuild << " each)";

    // Everything was running all along.
    for (Tween* t : std::vector<Tween*>{color, shine, world, euler, slerp, between, volume, segment})
        EXPECT_TRUE(t->enabled());
    EXPECT_TRUE(spring->GetComponent<SpringPosition>()->enabled());
    std::cout << "polyline rebuild: " << perRebuild << " allocations each\n";
}

TEST_F(AllocationTest, TheCounterSeesAllocations) {
    EXPECT_GE(Count([] { delete new int(3); }), 1);
}

} // namespace
