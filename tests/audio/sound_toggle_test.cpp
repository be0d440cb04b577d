/*
 * Builds a mute toggle in code and checks what its switches do to the sound manager's channel
 * volumes, to the tween's direction and to the mixed samples. Ticked means sound off. Make wires
 * the parts on an inactive object and then activates it, which runs the controller's start-up;
 * after that a test flips the toggle with SetIsOn, and the listener passes the change to
 * OnValueChanged. The start-up picks the tick from the main theme's volume, so a test that needs a
 * volume there sets it before calling Make.
 */
#include "audio/sound_toggle_controller.h"

#include "engine/ui/ui_image.h"
#include "engine/ui/ui_toggle.h"
#include "sound_fixture.h"
#include "tweens/tween_alpha.h"

using namespace Engine;
using namespace SoundTesting;
using Priority = SoundEffectsManager::Priority;

namespace {

class SoundToggleTest : public SoundTest {
protected:
    struct Parts {
        SoundToggleController* controller = nullptr;
        UIToggle* toggle = nullptr;
        Tweens::TweenAlpha* fade = nullptr;
        UIImage* waves = nullptr; // the look of sound on, faded by the tween
    };

    /// A mute toggle as the main menu has it: the toggle's change wired to OnValueChanged, a tween
    /// that fades the look of sound on, left disabled until played.
    Parts Make(bool tickedInData = false, bool withToggle = true, bool withTween = true) {
        Parts p;
        auto* object = SceneObject::Create("SoundToggle");
        // Inactive while it is being built, so that the controller finds its fields and listener
        // in place when it starts on activation.
        object->SetActive(false);
        auto* wavesObject = SceneObject::Create("Waves");
        wavesObject->transform.SetParent(&object->transform);
        p.waves = wavesObject->AddComponent<UIImage>();
        p.fade = wavesObject->AddComponent<Tweens::TweenAlpha>();
        p.fade->from = 0;
        p.fade->to = 1;
        p.fade->duration = 0.25f;
        p.fade->SetEnabled(false);
        p.toggle = object->AddComponent<UIToggle>();
        p.toggle->SetIsOnWithoutNotify(tickedInData);
        p.controller = object->AddComponent<SoundToggleController>();
        if (withToggle)
            p.controller->toggle = p.toggle;
        if (withTween)
            p.controller->tweenAlpha = p.fade;
        SoundToggleController* c = p.controller;
        // Captures the controller pointer by value, because p is a local that is gone once Make
        // returns. The listener is in place before activation, so a tick changed at start-up
        // reaches OnValueChanged too.
        p.toggle->onValueChanged.AddListener([c](bool) { c->OnValueChanged(); });
        object->SetActive(true);
        return p;
    }

    // Takes the volume to expect, so it serves both ways: 0 after muting, 1 after unmuting. The
    // signal channel is left out on purpose, as muting does not change it.
    void ExpectMutedChannels(float volume) {
        EXPECT_FLOAT_EQ(Manager().GetVolume(Priority::mainTheme), volume);
        EXPECT_FLOAT_EQ(Manager().GetVolume(Priority::note), volume);
        EXPECT_FLOAT_EQ(Manager().GetVolume(Priority::soundFX), volume);
    }
};

TEST_F(SoundToggleTest, ComesUpTickedWhileTheMainThemeHasNoVolume) {
    Manager().Play(Dc(0.25f, 1.0), Priority::soundFX, 0); // sounds play at full volume …
    Parts p = Make();
    EXPECT_TRUE(p.toggle->isOn()) << "… yet the toggle says sound off";
    EXPECT_TRUE(p.controller->creationDone);
    // Looks for the map entry itself, since handling the switch made at creation would have stored
    // a volume for the main theme.
    EXPECT_EQ(Manager().volumes.count(Priority::mainTheme), 0u) << "the notification of creation is ignored";
    EXPECT_FLOAT_EQ(Manager().GetVolume(Priority::soundFX), 1.0f);

    p.toggle->SetIsOn(false);
    ExpectMutedChannels(1.0f);
    p.toggle->SetIsOn(true);
    ExpectMutedChannels(0.0f);
}

TEST_F(SoundToggleTest, ComesUpUntickedWhileTheMainThemeSounds) {
    Manager().SetVolume(1.0f, Priority::mainTheme);
    Parts p = Make(/*tickedInData=*/true);
    EXPECT_FALSE(p.toggle->isOn());
    EXPECT_FLOAT_EQ(Manager().GetVolume(Priority::mainTheme), 1.0f);
    EXPECT_EQ(Manager().volumes.count(Priority::note), 0u) << "untouched until the child switches";
}

TEST_F(SoundToggleTest, TheLookFadesInWhenSoundComesOnAndOutWhenItGoes) {
    Parts p = Make();
    p.toggle->SetIsOn(false);
    EXPECT_EQ(p.fade->PlayingDirection(), Tweens::Tween::Direction::Forward);
    // Half a second is twice the tween's 0.25 s, so the fade has reached its end value.
    Seconds(0.5);
    EXPECT_FLOAT_EQ(p.waves->color().a, 1.0f);
    p.toggle->SetIsOn(true);
    EXPECT_EQ(p.fade->PlayingDirection(), Tweens::Tween::Direction::Reverse);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(p.waves->color().a, 0.0f);
}

TEST_F(SoundToggleTest, MutingNeverTouchesTheSignal) {
    SoundEffectsManager& m = Manager();
    m.Play(Dc(0.25f, 3.0), Priority::signal, 0);
    m.Play(Dc(0.125f, 3.0), Priority::soundFX, 0);
    Parts p = Make();
    p.toggle->SetIsOn(false);
    Step(10);
    const int64_t mute = NextBlock();
    p.toggle->SetIsOn(true);
    Step(10);
    auto mix = Mix();
    // Before the switch both sounds add up, 0.25 + 0.125 = 0.375; after it the signal's 0.25 is
    // left alone in the mix.
    EXPECT_TRUE(Holds(mix, mute - 800, mute, 0.375f));
    EXPECT_TRUE(Holds(mix, mute, mute + 8000, 0.25f)) << "the effect goes silent, the signal stays as loud";
    EXPECT_FLOAT_EQ(m.GetVolume(Priority::signal), 1.0f);
    EXPECT_FLOAT_EQ(m.voices[0]->volume(), 1.0f);
}

TEST_F(SoundToggleTest, MissingPartsAreReportedAndSkipped) {
    {
        SCOPED_TRACE("no toggle");
        Parts p = Make(false, /*withToggle=*/false, true);
        EXPECT_TRUE(p.controller->creationDone);
        p.controller->OnValueChanged();
        // The total over building without a toggle and the direct call above.
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, "[SoundToggleController] The toggle is missing"), 2);
        EXPECT_TRUE(Manager().volumes.empty());
    }
    {
        SCOPED_TRACE("no tween");
        Parts p = Make(false, true, /*withTween=*/false);
        p.toggle->SetIsOn(false);
        EXPECT_EQ(Log::CountContaining(LogLevel::Error, "[SoundToggleController] The alpha tween is missing"),
                  1);
        ExpectMutedChannels(1.0f);
    }
}

} // namespace
