/*
 * Checks how a clip turns elapsed seconds into its own local time, picks the sprite for that time
 * and writes its curves into a transform. The clips are built directly in code, so no parser or
 * frame loop is involved. The time and sprite cases run as tables whose rows label their own
 * failures.
 */
#include "engine/anim/animation_clip.h"

#include "engine/core/scene_object.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

TEST(AnimationClipTest, DurationAndLocalTime) {
    AnimationClip keyed;
    keyed.localPosition.x = KeyframeCurve::Linear(0, 0, 2, 1);
    // The last sprite key, at 1.5, comes before the last curve key at 2, so the duration of 2
    // checked below is the latest key of either kind.
    keyed.sprites = {{0, "a"}, {1.5f, "b"}};
    AnimationClip longer = keyed;
    longer.length = 4;
    AnimationClip looping = keyed;
    looping.loop = true;
    AnimationClip empty;
    empty.loop = true;

    // Looping keeps the remainder: 5 s in a 2 s clip gives 1. The empty clip loops with a duration
    // of 0, where a plain remainder would be undefined, and must answer 0.
    const struct {
        const char* behaviour;
        const AnimationClip* clip;
        double seconds;
        float local;
    } rows[] = {
        {"inside the keys", &keyed, 0.5, 0.5f},
        {"past the end of a clip that does not loop: held", &keyed, 7.0, 2.0f},
        {"before the start", &keyed, -1.0, 0.0f},
        {"a set length longer than the keys", &longer, 3.0, 3.0f},
        {"a looping clip wraps", &looping, 5.0, 1.0f},
        {"a looping clip at its end is at its start", &looping, 2.0, 0.0f},
        {"a clip without keys stays at 0", &empty, 3.0, 0.0f},
    };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(row.clip->LocalTime(row.seconds), row.local) << row.behaviour;
    EXPECT_FLOAT_EQ(keyed.Duration(), 2.0f);
    EXPECT_FLOAT_EQ(longer.Duration(), 4.0f);
    EXPECT_FLOAT_EQ(empty.Duration(), 0.0f);
}

TEST(AnimationClipTest, TheSpriteAtATimeIsTheLastKeyAtOrBeforeIt) {
    AnimationClip clip;
    // Two keys share 0.5 and the later in the list wins, so "closed" is not shown at any time.
    clip.sprites = {{0.25f, "open"}, {0.5f, "closed"}, {0.5f, "pressed"}, {1, "open"}};
    const struct {
        float t;
        const char* sprite;
    } rows[] = {{0, ""}, {0.25f, "open"}, {0.4f, "open"}, {0.5f, "pressed"}, {0.99f, "pressed"}, {3, "open"}};
    for (const auto& row : rows)
        EXPECT_EQ(clip.SpriteAt(row.t), row.sprite) << "t = " << row.t;
}

TEST(AnimationClipTest, ApplyWritesOnlyTheAnimatedAxes) {
    SceneObject object("Hand");
    object.transform.localPosition = {1, 2, 3};
    object.transform.localScale = {2, 2, 2};
    object.transform.SetLocalEulerAngles({0, 0, 10});

    AnimationClip clip;
    clip.localPosition.y = KeyframeCurve::Linear(0, 0, 1, 8);
    clip.localEulerAngles.z = KeyframeCurve::Linear(0, 0, 1, 90);
    clip.ApplyTo(object.transform, 0.5f);
    EXPECT_FLOAT_EQ(object.transform.localPosition.x, 1);
    EXPECT_FLOAT_EQ(object.transform.localPosition.y, 4);
    EXPECT_FLOAT_EQ(object.transform.localPosition.z, 3);
    EXPECT_NEAR(object.transform.localEulerAngles().z, 45, 1e-3);
    EXPECT_FLOAT_EQ(object.transform.localScale.x, 2) << "scale has no keys";

    AnimationClip none;
    object.transform.localPosition = {7, 7, 7};
    none.ApplyTo(object.transform, 0.5f);
    EXPECT_FLOAT_EQ(object.transform.localPosition.y, 7);
}

} // namespace
