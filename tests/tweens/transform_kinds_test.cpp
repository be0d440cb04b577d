// The kinds that drive a transform or an audio player, the spring mover and its spring factor.

#include "tests/tweens/tween_test_support.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/audio/audio_system.h"
#include "engine/core/transform.h"
#include "tweens/math_utils.h"
#include "tweens/spring_position.h"
#include "tweens/tween_position.h"
#include "tweens/tween_rotation.h"
#include "tweens/tween_scale.h"
#include "tweens/tween_transform.h"
#include "tweens/tween_volume.h"

#include <cmath>
#include <functional>

using namespace Engine;
using namespace Tweens;
using namespace Tweens::Testing;
using Orvale::Utilities::MathUtils;

namespace {

// The three checks are EXPECT rather than ASSERT, so a wrong x still lets y and z be reported. The
// tolerance is absolute and applies to each axis on its own. Failures are reported at these lines,
// which is why the table tests open a SCOPED_TRACE with the case's text before calling this.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Angles read back in 0..360; 360 and 0 are the same reading.
float AngleNear(float a, float b) {
    // Despite the name this returns a distance in degrees, which callers compare with EXPECT_LT.
    // The plain difference is brought under 360 and then the shorter way round is taken: 350
    // against 10 gives 340, then 20; a reading of 359.9995 against 0 gives 0.0005 and passes a
    // limit of 1e-3.
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::fmin(d, 360 - d);
}

// A curve that doubles the factor, so a sample at 1 reaches f = 2 (beyond the end value).
KeyframeCurve Doubling() {
    // Sampling at 1 is what tells clamped from unclamped kinds. At 0.5 this curve gives exactly 1,
    // where both would agree.
    return KeyframeCurve::Linear(0, 0, 1, 2);
}

class TransformKindsTest : public TweenTest {
public:
    // The base fixture is built first and destroyed last, so the runtime exists when audio is
    // installed here and still exists when the destructor removes it. The constructor relies on
    // the base having the runtime ready before SetUp.
    TransformKindsTest() { Audio::InstallHeadless(*runtime); }
    ~TransformKindsTest() override { Audio::Uninstall(*runtime); }

    /// A kind added disabled, so only the samples the test takes move anything.
    template <class T>
    T* AddIdle(SceneObject* o) {
        // The component is switched off before any frame passes, so the clock never steps it.
        // Sample still works on a disabled tween, and the tests depend on that to write values at
        // a chosen factor.
        T* t = o->AddComponent<T>();
        t->SetEnabled(false);
        return t;
    }

    static AudioPlayer* AddPlayer(SceneObject* o, float volume) {
        auto* p = o->AddComponent<AudioPlayer>();
        // Starting by itself is turned off so that a player found playing after TweenVolume::Begin
        // was started by Begin. The clip is a buffer of zeros: the player has something to play,
        // and its content does not matter to the checks.
        p->SetPlayOnCreation(false);
        p->SetClip(AudioClip::FromPcm(std::vector<float>(48000 * 2, 0.0f), "silence"));
        p->SetVolume(volume);
        return p;
    }
};

// Each row gets a new object, lets `arrange` add one tween kind, samples it once at `at` and lets
// `check` read the object back. No clock is involved in the result. Where a row leaves `from`
// unset it relies on the kind's default, for instance a scale of 1 or angles of 0, so changing
// those defaults breaks rows that do not mention them.
TEST_F(TransformKindsTest, WhatEachKindWritesAndReads) {
    struct Case {
        const char* behaviour;
        float at; // the factor handed to Sample
        // The fixture is passed in because AddIdle is a member of it; `check` needs only the
        // object and finds the components again through GetComponent.
        std::function<void(TransformKindsTest&, SceneObject&)> arrange;
        std::function<void(SceneObject&)> check;
    };
    const Case cases[] = {
        {"TweenPosition moves the local position, unclamped lerp", 0.5f,
         [](TransformKindsTest& t, SceneObject& o) {
             auto* k = t.AddIdle<TweenPosition>(&o);
             k->from = {0, 0, 0};
             k->to = {10, 20, 30};
         },
         [](SceneObject& o) {
             ExpectNear(o.transform.localPosition, {5, 10, 15});
             ExpectNear(o.GetComponent<TweenPosition>()->value(), {5, 10, 15});
         }},
        {"TweenPosition overshoots when the curve leaves 0..1", 1,
         [](TransformKindsTest& t, SceneObject& o) {
             auto* k = t.AddIdle<TweenPosition>(&o);
             k->from = {1, 0, 0};
             k->to = {3, 0, 0};
             // With the factor doubled to 2 the result is 1 + 2 * (3 - 1) = 5. A clamped lerp
             // would stop at 3.
             k->animationCurve = Doubling();
         },
         [](SceneObject& o) {
             ExpectNear(o.transform.localPosition, {5, 0, 0});
         }},
        {"TweenPosition in world space moves the world position under a parent", 0.5f,
         [](TransformKindsTest& t, SceneObject& o) {
             auto* parent = SceneObject::Create("parent");
             parent->transform.localPosition = {100, 0, 0};
             // The parent's scale matters as well as its offset: world x = 5 lies 95 to the left
             // of the parent at 100, and dividing by the scale of 2 gives the local -47.5 checked
             // below. A tween that wrote the local position would leave 5 there instead.
             parent->transform.localScale = {2, 2, 2};
             o.transform.SetParent(&parent->transform, false);
             auto* k = t.AddIdle<TweenPosition>(&o);
             k->worldSpace = true;
             k->from = {0, 0, 0};
             k->to = {10, 0, 0};
         },
         [](SceneObject& o) {
             ExpectNear(o.transform.position(), {5, 0, 0});
             ExpectNear(o.transform.localPosition, {-47.5f, 0, 0});
             ExpectNear(o.GetComponent<TweenPosition>()->value(), {5, 0, 0});
         }},
        {"TweenScale drives the local scale, unclamped", 0.25f,
         [](TransformKindsTest& t, SceneObject& o) {
             auto* k = t.AddIdle<TweenScale>(&o);
             // From the default scale of 1 a quarter of the way gives 1 + 0.25 * 2 = 1.5 and 1 +
             // 0.25 * 4 = 2, while z stays at 1 because both ends agree.
             k->to = {3, 5, 1};
         },
         [](SceneObject& o) {
             ExpectNear(o.transform.localScale, {1.5f, 2, 1});
         }},
        {"TweenScale overshoots with the curve", 1,
         [](TransformKindsTest& t, SceneObject& o) {
             auto* k = t.AddIdle<TweenScale>(&o);
             k->to = {2, 2, 2};
             k->animationCurve = Doubling();
         },
         [](SceneObject& o) {
             ExpectNear(o.transform.localScale, {3, 3, 3});
         }},
        {"TweenRotation lerps each angle numerically: 350 to 10 passes through 180", 0.5f,
         [](TransformKindsTest& t, SceneObject& o) {
             auto* k = t.AddIdle<TweenRotation>(&o);
             k->from = {0, 0, 350};
             k->to = {0, 0, 10};
         },
         [](SceneObject& o) { EXPECT_LT(AngleNear(o.transform.localEulerAngles().z, 180), 1e-3f); }},
        {"TweenRotation with quaternionLerp takes the short way through 0", 0.5f,
         [](TransformKindsTest& t, SceneObject& o) {
             // The same two ends as in the row before, now treated as orientations only 20 degrees
             // apart, so the middle is 0 and not 180. The reading may come back just under 360,
             // hence the comparison through AngleNear.
             auto* k = t.AddIdle<TweenRotation>(&o);
             k->from = {0, 0, 350};
             k->to = {0, 0, 10};
             k->quaternionLerp = true;
         },
         [](SceneObject& o) { EXPECT_LT(AngleNear(o.transform.localEulerAngles().z, 0), 1e-3f); }},
        {"TweenRotation clamps its per-angle lerp", 1,
         [](TransformKindsTest& t, SceneObject& o) {
             auto* k = t.AddIdle<TweenRotation>(&o);
             k->from = {0, 0, 0};
             k->to = {0, 0, 40};
             // The curve hands the kind a factor of 2, which unclamped would give 80 degrees.
             // Rotation differs here from position and scale, which do overshoot.
             k->animationCurve = Doubling();
         },
         [](SceneObject& o) { EXPECT_LT(AngleNear(o.transform.localEulerAngles().z, 40), 1e-3f); }},
        {"TweenRotation clamps its spherical interpolation", 1,
         [](TransformKindsTest& t, SceneObject& o) {
             auto* k = t.AddIdle<TweenRotation>(&o);
             k->to = {0, 0, 40};
             k->quaternionLerp = true;
             k->animationCurve = Doubling();
         },
         [](SceneObject& o) { EXPECT_LT(AngleNear(o.transform.localEulerAngles().z, 40), 1e-3f); }},
        {"TweenVolume sets the player's volume and keeps it enabled above 0.01", 0.5f,
         [](TransformKindsTest& t, SceneObject& o) {
             // The player starts disabled so that the check for enabled proves the volume write
             // switched it on again.
             AddPlayer(&o, 0)->SetEnabled(false);
             auto* k = t.AddIdle<TweenVolume>(&o);
             k->from = 0;
             k->to = 1;
         },
         [](SceneObject& o) {
             EXPECT_FLOAT_EQ(o.GetComponent<AudioPlayer>()->volume(), 0.5f);
             EXPECT_TRUE(o.GetComponent<AudioPlayer>()->enabled());
             EXPECT_FLOAT_EQ(o.GetComponent<TweenVolume>()->value(), 0.5f);
         }},
        {"TweenVolume disables the player at 0.01 or less", 0.995f,
         [](TransformKindsTest& t, SceneObject& o) {
             // Going from 1 to 0, the factor 0.995 leaves a volume of about 0.005. That is under
             // the 0.01 limit, so the player is switched off, yet the volume itself is still
             // written and can be read back.
             AddPlayer(&o, 1);
             auto* k = t.AddIdle<TweenVolume>(&o);
             k->from = 1;
             k->to = 0;
         },
         [](SceneObject& o) {
             EXPECT_NEAR(o.GetComponent<AudioPlayer>()->volume(), 0.005f, 1e-6f);
             EXPECT_FALSE(o.GetComponent<AudioPlayer>()->enabled());
         }},
        {"TweenVolume's unclamped lerp is kept in 0..1 by the player", 1,
         [](TransformKindsTest& t, SceneObject& o) {
             AddPlayer(&o, 0);
             auto* k = t.AddIdle<TweenVolume>(&o);
             k->from = 0;
             // The doubled factor asks for 0.75 * 2 = 1.5, and the player holds 1. The tween does
             // not clamp here, so the limit depends on the player's own volume range.
             k->to = 0.75f;
             k->animationCurve = Doubling();
         },
         [](SceneObject& o) { EXPECT_FLOAT_EQ(o.GetComponent<AudioPlayer>()->volume(), 1); }},
        {"TweenVolume without a player reads 0 and writes nothing", 0.5f,
         [](TransformKindsTest& t, SceneObject& o) {
             auto* k = t.AddIdle<TweenVolume>(&o);
             k->from = 0;
             k->to = 1;
         },
         [](SceneObject& o) {
             auto* k = o.GetComponent<TweenVolume>();
             EXPECT_EQ(k->value(), 0);
             k->SetValue(0.7f);
             EXPECT_EQ(k->value(), 0);
             EXPECT_EQ(k->audioSource(), nullptr);
         }},
        {"TweenTransform without `to` does nothing", 0.5f,
         [](TransformKindsTest& t, SceneObject& o) {
             o.transform.localPosition = {7, 8, 9};
             t.AddIdle<TweenTransform>(&o);
         },
         [](SceneObject& o) {
             ExpectNear(o.transform.localPosition, {7, 8, 9});
         }},
        {"TweenTransform lerps world position and local scale, slerps world rotation between two objects",
         0.5f,
         [](TransformKindsTest& t, SceneObject& o) {
             // Neither end has a parent, so the local values set here are also the world values
             // the tween reads. `a` keeps the default pose, which makes the middle x = 5, scale (1
             // + 3) / 2 = 2 and 45 degrees.
             auto* a = SceneObject::Create("a");
             auto* b = SceneObject::Create("b");
             b->transform.localPosition = {10, 0, 0};
             b->transform.localScale = {3, 3, 3};
             b->transform.SetLocalEulerAngles({0, 0, 90});
             auto* k = t.AddIdle<TweenTransform>(&o);
             k->from = a;
             k->to = b;
         },
         [](SceneObject& o) {
             ExpectNear(o.transform.position(), {5, 0, 0});
             ExpectNear(o.transform.localScale, {2, 2, 2});
             EXPECT_LT(AngleNear(o.transform.eulerAngles().z, 45), 1e-3f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        auto* o = SceneObject::Create("target");
        c.arrange(*this, *o);
        // The lookup goes through the base type, so one line serves every kind. A row must
        // therefore put exactly one tween on the target, or the sample could go to a different one
        // from the one it describes.
        o->GetComponent<Tween>()->Sample(c.at, false);
        c.check(*o);
        Destroy(o);
        Step(1);
    }
}

// Four copies are covered: value to `from`, value to `to`, and each end back to the value. The
// tweens are disabled and no frame is stepped, so nothing but these calls changes the object and
// the order of the statements decides what each copy sees.
TEST_F(TransformKindsTest, TheCopiesBetweenValueAndEnds) {
    auto* o = SceneObject::Create("o");
    o->transform.localPosition = {1, 2, 3};
    o->transform.localScale = {4, 4, 4};
    o->transform.SetLocalEulerAngles({0, 0, -90});
    auto* player = AddPlayer(o, 0.25f);

    auto* p = AddIdle<TweenPosition>(o);
    p->SetStartToCurrentValue();
    p->to = {9, 9, 9};
    // The object jumps to 9 while `from` keeps 1, 2, 3. This lets the next two calls show that the
    // start can be restored and then copied into `to`, replacing the 9s.
    p->SetCurrentValueToEnd();
    EXPECT_EQ(p->from, Vec3(1, 2, 3));
    EXPECT_EQ(o->transform.localPosition, Vec3(9, 9, 9));
    p->SetCurrentValueToStart();
    EXPECT_EQ(o->transform.localPosition, Vec3(1, 2, 3));
    p->SetEndToCurrentValue();
    EXPECT_EQ(p->to, Vec3(1, 2, 3));

    auto* s = AddIdle<TweenScale>(o);
    s->SetEndToCurrentValue();
    EXPECT_EQ(s->to, Vec3(4, 4, 4));
    // `from` was never set on this tween, so the object falls from scale 4 to the default start of
    // 1.
    s->SetCurrentValueToStart();
    EXPECT_EQ(o->transform.localScale, Vec3(1, 1, 1));

    auto* r = AddIdle<TweenRotation>(o);
    r->SetStartToCurrentValue();
    EXPECT_NEAR(r->from.z, 270, 1e-3f) << "Euler angles read back in 0..360";
    r->to = {0, 0, 30};
    r->SetCurrentValueToEnd();
    EXPECT_NEAR(o->transform.localEulerAngles().z, 30, 1e-3f);

    auto* v = AddIdle<TweenVolume>(o);
    v->SetStartToCurrentValue();
    EXPECT_EQ(v->from, 0.25f);
    // The volume is changed between the two copies so that `from` and `to` end up different; with
    // one volume a copy into the wrong end would go unnoticed.
    player->SetVolume(0.5f);
    v->SetEndToCurrentValue();
    EXPECT_EQ(v->to, 0.5f);
}

// No frame is stepped in this test, so the object stays where it was put and what each Begin reads
// as the start can be worked out from the poses set at the top. Repeated Begin calls return the
// same component, which is why later checks may go through a pointer kept from an earlier call.
TEST_F(TransformKindsTest, BeginReadsTheStartFromTheTargetAndPlaysForward) {
    auto* o = SceneObject::Create("o");
    o->transform.localPosition = {1, 2, 3};
    o->transform.SetLocalEulerAngles({0, 0, 90});
    o->transform.localScale = {2, 2, 2};
    auto* parent = SceneObject::Create("parent");
    parent->transform.localPosition = {10, 0, 0};
    // Passing false keeps the local values when the parent is set: the local position stays 1, 2,
    // 3 and the world position becomes 11, 2, 3. The two starts read below differ for that reason.
    o->transform.SetParent(&parent->transform, false);

    TweenPosition* p = TweenPosition::Begin(o, 2, {5, 5, 5});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->from, Vec3(1, 2, 3));
    EXPECT_EQ(p->to, Vec3(5, 5, 5));
    EXPECT_FALSE(p->worldSpace);
    EXPECT_TRUE(p->enabled());
    EXPECT_EQ(p->duration, 2);

    TweenPosition* w = TweenPosition::Begin(o, 2, {5, 5, 5}, true);
    EXPECT_EQ(w, p) << "the same group-0 tween is prepared again";
    EXPECT_TRUE(w->worldSpace);
    EXPECT_EQ(w->from, Vec3(11, 2, 3)) << "the start is read in world space";

    // The target orientation is turned into Euler angles in 0..360, so -45 is stored as 315. The
    // ends are stored as plain angles from here on.
    TweenRotation* r = TweenRotation::Begin(o, 1, Quaternion::Euler(0, 0, -45));
    EXPECT_NEAR(r->from.z, 90, 1e-3f);
    EXPECT_NEAR(r->to.z, 315, 1e-3f);

    TweenScale* s = TweenScale::Begin(o, 1, {4, 4, 4});
    EXPECT_EQ(s->from, Vec3(2, 2, 2));
    EXPECT_EQ(s->to, Vec3(4, 4, 4));

    auto* b = SceneObject::Create("b");
    // This overload leaves `from` empty, so the tween will use the object's own pose as its start.
    // Begin takes transforms, while the fields hold the scene objects that own them, as the
    // comparisons with `b` and `parent` show.
    TweenTransform* t = TweenTransform::Begin(o, 1, &b->transform);
    EXPECT_FALSE(t->from);
    EXPECT_EQ(t->to.Get(), b);
    TweenTransform::Begin(o, 1, &parent->transform, &b->transform);
    EXPECT_EQ(t->from.Get(), parent);

    EXPECT_EQ(TweenPosition::Begin(nullptr, 1, {}), nullptr);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "Unable to add Tweens.TweenPosition to "), 1);
}

TEST_F(TransformKindsTest, BeginWithoutDurationAppliesTheEndAtOnceAndCallsNoListener) {
    auto* o = SceneObject::Create("o");
    // The tween is added beforehand so that a finish listener can sit on the very component Begin
    // will pick up. A listener added after Begin would prove nothing, since the end value is
    // already applied by then.
    auto* existing = AddIdle<TweenPosition>(o);
    int finishes = 0;
    existing->AddOnFinished([&] { ++finishes; });
    TweenPosition* p = TweenPosition::Begin(o, 0, {3, 4, 5});
    EXPECT_EQ(p, existing);
    EXPECT_EQ(o->transform.localPosition, Vec3(3, 4, 5));
    EXPECT_FALSE(p->enabled());
    // Frames pass to show that the finish is not merely postponed: the tween stays disabled, so no
    // later step can call the listener or move the object.
    Step(3);
    EXPECT_EQ(finishes, 0);
    EXPECT_EQ(o->transform.localPosition, Vec3(3, 4, 5));

    auto* b = SceneObject::Create("b");
    b->transform.localPosition = {-1, -1, 0};
    // A negative duration is treated like zero. The end is written in world space during the call,
    // with no frame in between.
    TweenTransform* t = TweenTransform::Begin(o, -1, &b->transform);
    ExpectNear(o->transform.position(), {-1, -1, 0});
    EXPECT_FALSE(t->enabled());
}

TEST_F(TransformKindsTest, TweenTransformCapturesItsStartPoseOnceAndCanTakeTheEndAsParent) {
    auto* o = SceneObject::Create("o");
    o->transform.localPosition = {0, 0, 0};
    auto* end = SceneObject::Create("end");
    end->transform.localPosition = {10, 0, 0};
    end->transform.localScale = {2, 2, 2};

    auto* t = AddIdle<TweenTransform>(o);
    t->to = end;
    t->parentWhenFinished = true;
    // `from` is empty, so this first sample stores the object's pose at the origin as the start.
    // The pose is taken at the first sample and not when `to` is assigned, so an object must be in
    // its starting place by then.
    t->Sample(0.5f, false);
    ExpectNear(o->transform.position(), {5, 0, 0});

    // Moving the object by hand does not move the captured start.
    o->transform.localPosition = {100, 100, 0};
    t->Sample(0, false);
    ExpectNear(o->transform.position(), {0, 0, 0});

    // The flag true marks the sample as finished, and that triggers the change of parent. The
    // world pose is kept: local position becomes 0 and local scale 1 under a parent at 10 with
    // scale 2. Keeping the local values instead would put the object at 10 + 2 * 10 = 30 with a
    // world scale of 4.
    t->Sample(1, true);
    EXPECT_EQ(o->transform.parent(), &end->transform);
    ExpectNear(o->transform.position(), {10, 0, 0});
    ExpectNear(o->transform.lossyScale(), {2, 2, 2});
    ExpectNear(o->transform.localPosition, {0, 0, 0});

    // A finished run that is not the last sample leaves the parent alone.
    auto* other = SceneObject::Create("other");
    auto* u = AddIdle<TweenTransform>(other);
    u->to = end;
    u->parentWhenFinished = true;
    u->Sample(1, false);
    EXPECT_EQ(other->transform.parent(), nullptr);

    // A clone captures its own start pose and moves itself, not the original.
    SceneObject* copy = Instantiate(*other);
    // The original already holds a captured start at 0 and now stands at 10. Moving the copy to
    // -10 before its first sample separates the outcomes: its own start gives the middle of -10
    // and 10, which is 0, whereas an inherited start would give 5.
    copy->transform.localPosition = {-10, 0, 0};
    copy->GetComponent<TweenTransform>()->Sample(0.5f, false);
    ExpectNear(copy->transform.position(), {0, 0, 0});
    ExpectNear(other->transform.position(), {10, 0, 0});
}

// The first part checks what Begin does to a disabled player before any frame passes; the second
// runs real fades over the clock. Begin takes `from` out of the player's current volume, 0 in the
// table rows, even while the player is disabled.
TEST_F(TransformKindsTest, TweenVolumeBeginStartsThePlayerOnlyForAnAudibleTarget) {
    struct Case {
        const char* behaviour;
        float targetVolume;
        bool enabledAfter;
        bool playingAfter;
    };
    const Case cases[] = {
        {"a target volume of 0 leaves the player alone", 0, false, false},
        {"a target volume of 0.5 enables the player and starts it", 0.5f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        auto* o = SceneObject::Create("o");
        auto* player = AddPlayer(o, 0);
        player->SetEnabled(false);
        TweenVolume* v = TweenVolume::Begin(o, 1, c.targetVolume);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->from, 0);
        EXPECT_EQ(v->to, c.targetVolume);
        EXPECT_EQ(player->enabled(), c.enabledAfter);
        EXPECT_EQ(player->isPlaying(), c.playingAfter);
        Destroy(o);
        Step(1);
    }

    // Fading back down disables the player once the volume is 0.01 or less.
    auto* o = SceneObject::Create("fade");
    auto* player = AddPlayer(o, 0);
    TweenVolume* up = TweenVolume::Begin(o, 0.5f, 0.5f);
    // Without a curve the factor is used as it is, so the volume changes by the same amount each
    // frame. Forty frames of 0.0125 s cover the half second.
    up->animationCurve.reset();
    Step(40, 0.0125);
    EXPECT_FLOAT_EQ(player->volume(), 0.5f);
    EXPECT_TRUE(player->enabled());
    TweenVolume* down = TweenVolume::Begin(o, 0.5f, 0);
    // Begin puts a default curve back on the tween it reuses, so it is cleared again for this run.
    // The volume then drops by 0.0125 a frame: 0.0125 after 39 frames, still above the limit, and
    // about 0 after 40. The loop bound of 45 leaves a few frames to spare.
    down->animationCurve.reset();
    bool disabledAtLowVolume = false;
    for (int i = 0; i < 45 && player->enabled(); ++i) {
        Step(1, 0.0125);
        // The volume is looked at in the very frame the player goes off. If it never goes off, the
        // flag stays false and the check after the loop fails, so running out of frames cannot
        // pass unnoticed.
        if (!player->enabled())
            disabledAtLowVolume = player->volume() <= 0.01f;
        else
            EXPECT_GT(player->volume(), 0.01f);
    }
    EXPECT_TRUE(disabledAtLowVolume);

    // Without a player there is nothing to start: logged, and the tween is still returned.
    auto* silent = SceneObject::Create("silent");
    // A missing player differs from a missing object: the tween was added and is returned, and the
    // problem shows up only in the log.
    EXPECT_NE(TweenVolume::Begin(silent, 1, 1), nullptr);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "TweenVolume.Begin: there is no audio player"), 1);
}

TEST_F(TransformKindsTest, SpringFactor) {
    struct Case {
        const char* behaviour;
        float strength;
        float dt;
        float expected;
    };
    // The rows fit one formula: the time is capped at 1 s and rounded to whole milliseconds, each
    // of which covers strength / 1000 of what is left, at most all of it. At strength 10 that is 1
    // percent, so n milliseconds cover 1 - 0.99^n. Because of the rounding, very short frames
    // contribute nothing at all.
    const Case cases[] = {
        {"a 16 ms frame at strength 10 covers 1 - 0.99^16", 10, 0.016f, 0.14854224f},
        {"a frame of 2 s counts as 1 s", 10, 2, 0.999956846f},
        {"a frame of 1 s", 10, 1, 0.999956846f},
        {"under half a millisecond nothing moves", 10, 0.0004f, 0},
        {"half a millisecond rounds to 0 (halves to even)", 10, 0.0005f, 0},
        {"1.5 ms rounds to 2", 10, 0.0015f, 1 - 0.99f * 0.99f},
        {"2.5 ms rounds to 2", 10, 0.0025f, 1 - 0.99f * 0.99f},
        {"a strength above 1000 arrives in one millisecond", 2000, 0.016f, 1},
        {"a strength of 0 never moves", 0, 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        EXPECT_NEAR(MathUtils::SpringLerp(c.strength, c.dt), c.expected, 1e-6f);
    }
}

TEST_F(TransformKindsTest, SpringArrivesWithinItsThresholdAndCallsBackOnce) {
    struct Case {
        const char* behaviour;
        bool worldSpace;
        int framesToArrive; // 16 ms frames from 100 units away at strength 10
    };
    // Each 16 ms frame leaves 0.99^16 of the distance, about 0.851. In local space 0.36 units
    // remain after 35 frames and 0.31 after 36, with the limit at 0.32. In world space 3.4 remain
    // after 21 and 2.9 after 22, with the limit at 3.2. Changing the strength or frame length
    // invalidates both counts.
    const Case cases[] = {
        {"local space ends within 0.32 % of the starting distance", false, 36},
        {"world space ends within 3.2 % of the starting distance", true, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        auto* parent = SceneObject::Create("parent");
        parent->transform.localPosition = {0, 50, 0};
        auto* o = SceneObject::Create("o");
        o->transform.SetParent(&parent->transform, false);
        auto* sp = o->AddComponent<SpringPosition>();
        sp->SetEnabled(false);
        Step(1, 0.016);
        int calls = 0;
        bool currentWasThis = false;
        sp->worldSpace = c.worldSpace;
        // The parent stands at y = 50, so the world goal includes that height. Either way the goal
        // is exactly 100 units from the object, which the frame counts depend on.
        Vec3 goal = c.worldSpace ? Vec3{100, 50, 0} : Vec3{100, 0, 0};
        SpringPosition::Begin(o, goal, 10);
        // The callback must be assigned after Begin, because Begin clears it. `current` is
        // compared inside the callback since it is empty again once the notification is over.
        sp->onFinished = [&] {
            ++calls;
            currentWasThis = SpringPosition::current.Get() == sp;
        };
        Step(c.framesToArrive - 1, 0.016);
        EXPECT_TRUE(sp->enabled());
        EXPECT_EQ(calls, 0);
        Step(1, 0.016);
        EXPECT_FALSE(sp->enabled());
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(currentWasThis);
        EXPECT_FALSE(SpringPosition::current);
        // The comparison is exact on purpose: on arrival the position is set to the goal itself
        // and does not stay short by the remaining fraction.
        EXPECT_EQ(c.worldSpace ? o->transform.position() : o->transform.localPosition, goal);
        Step(5, 0.016);
        EXPECT_EQ(calls, 1);
        Destroy(parent);
        Step(1);
    }
}

TEST_F(TransformKindsTest, SpringBeginKeepsTheThresholdOfARunningSpring) {
    struct Case {
        const char* behaviour;
        bool stopFirst;
        bool enabledAfter40Frames;
    };
    // A first Begin towards a point 1 unit away gives a threshold of 1e-5; the second sends the
    // spring 1000 units away, where a fresh threshold would be 10.
    const Case cases[] = {
        {"a running spring keeps its small threshold and is still moving", false, true},
        {"a stopped spring computes a new one and has arrived", true, false},
    };
    // After 40 frames about 1.6 of the 1000 units remain. The thresholds are compared with the
    // squared distance, about 2.6 here: that is below 10, so the stopped and restarted spring has
    // arrived, but far above 1e-5, so the one that was never stopped keeps going.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        auto* o = SceneObject::Create("o");
        SpringPosition* sp = SpringPosition::Begin(o, {1, 0, 0}, 10);
        sp->onFinished = [] {};
        Step(1, 0.016);
        if (c.stopFirst)
            sp->SetEnabled(false);
        EXPECT_EQ(SpringPosition::Begin(o, {1000, 0, 0}, 10), sp);
        EXPECT_FALSE(sp->onFinished) << "Begin clears the callback";
        Step(40, 0.016);
        EXPECT_EQ(sp->enabled(), c.enabledAfter40Frames);
        Destroy(o);
        Step(1);
    }
}

TEST_F(TransformKindsTest, SpringClocks) {
    struct Case {
        const char* behaviour;
        bool ignoreTimeScale;
        float timeScale;
        float expectedX;
    };
    const Case cases[] = {
        {"game time stands still under scale 0", false, 0, 0},
        {"real time moves under scale 0", true, 0, 100 * 0.14854224f},
        {"game time moves at scale 1", false, 1, 100 * 0.14854224f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // The scale is set before the spring begins, so the single measured frame runs under it.
        // At 16 ms that frame covers 14.85 of the 100 units, or none when game time stands still.
        runtime->SetTimeScale(c.timeScale);
        auto* o = SceneObject::Create("o");
        SpringPosition* sp = SpringPosition::Begin(o, {100, 0, 0}, 10);
        sp->ignoreTimeScale = c.ignoreTimeScale;
        Step(1, 0.016);
        EXPECT_NEAR(o->transform.localPosition.x, c.expectedX, 1e-3f);
        Destroy(o);
        Step(1);
    }
    EXPECT_EQ(SpringPosition::Begin(nullptr, {}, 10), nullptr);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "SpringPosition.Begin"), 1);
}

// Scene data refers to types and fields by these strings, so renaming a member's registration
// breaks saved scenes even though the code still compiles. Rows mix fields of the kind itself with
// ones it inherits, such as `duration` or `style`, so the lookup has to reach the base type too.
TEST_F(TransformKindsTest, KindsAreRegisteredWithTheirFields) {
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    };
    const Case cases[] = {
        {"Tweens.TweenPosition", {"from", "to", "worldSpace", "duration"}},
        {"Tweens.TweenRotation", {"from", "to", "quaternionLerp", "method"}},
        {"Tweens.TweenScale", {"from", "to", "style"}},
        {"Tweens.TweenTransform", {"from", "to", "parentWhenFinished", "delay"}},
        {"Tweens.TweenVolume", {"from", "to", "onFinished"}},
        {"Tweens.SpringPosition",
         {"target", "strength", "worldSpace", "ignoreTimeScale", "updateScrollView"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const TypeInfo* type = TypeRegistry::Get().Find(c.type);
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->create);
        for (const char* f : c.fields)
            EXPECT_NE(type->FindField(f), nullptr) << f;
    }
}

} // namespace
