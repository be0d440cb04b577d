/*
 * Covers the components that adapt what the app shows: canvas scaling by screen ratio, font choice
 * by device language, timed sprite frames and random sprites. Display size and language come from
 * the test platform, and time moves only through Step, so the results are repeatable. Most tests
 * fill in a component on an inactive object and then activate it, because its fields must be set
 * before it first runs.
 */
#include "app/adaptive_canvas_scaler.h"
#include "app/font_chooser.h"
#include "app/sprite_animation.h"
#include "app/sprite_randomizer.h"

#include "app_fixture.h"
#include "engine/core/random.h"
#include "engine/platform/platform.h"
#include "engine/render/font.h"
#include "engine/render/texture.h"
#include "engine/ui/sprite_display.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"

using namespace Engine;

namespace {

class PresentationTest : public AppTest {
protected:
    TestPlatform platform;
    // The app loads its fonts when the renderer starts; these tests have no renderer.
    PresentationTest() { FontRegistry::Shared().LoadSystemFonts(); }
    static AdaptiveCanvasScaler::RatioMapping Mapping(float w, float h, float scaleFactor) {
        AdaptiveCanvasScaler::RatioMapping m;
        m.ratio = {w, h};
        m.scaleFactor = scaleFactor; // marks which mapping was applied
        return m;
    }
    // Each call makes a new sprite, so tests can tell frames apart by pointer; the size does not
    // matter to them.
    static std::shared_ptr<Sprite> Frame(int pixels) {
        auto texture = std::make_shared<Texture>(pixels, pixels, TextureFormat::RGBA32);
        return Sprite::Create(texture, SpriteDef{});
    }
};

TEST_F(PresentationTest, ScalerPicksTheLastMappingNotWiderThanTheScreen) {
    struct Case {
        const char* display;
        int width, height;
        std::vector<AdaptiveCanvasScaler::RatioMapping> map;
        int index;
        float scaleFactor;
    };
    const std::vector<AdaptiveCanvasScaler::RatioMapping> sorted = {Mapping(4, 3, 1), Mapping(16, 9, 2),
                                                                    Mapping(2, 1, 3)};
    // A mapping fits when its ratio is at most the screen's, and the last fit in list order wins.
    // 1280x800 is 1.6, above 4:3 (1.33) but below 16:9 (1.78), so index 0 is chosen. 720x1280 is
    // 0.56, below all three, so the index stays -1 and the scale factor keeps its 7.
    const Case cases[] = {
        {"4:3", 1024, 768, sorted, 0, 1},
        {"16:9", 1280, 720, sorted, 1, 2},
        {"16:9 large", 1920, 1080, sorted, 1, 2},
        {"18:9", 2160, 1080, sorted, 2, 3},
        {"19.5:9", 2340, 1080, sorted, 2, 3},
        {"16:10", 1280, 800, sorted, 0, 1},
        {"9:16 portrait keeps the scene-data settings", 720, 1280, sorted, -1, 7},
        {"unsorted: the later 4:3 wins on 18:9", 2160, 1080, {Mapping(2, 1, 3), Mapping(4, 3, 1)}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        platform.display.SetResolution({c.width, c.height});
        auto* object = SceneObject::Create("canvas");
        object->SetActive(false);
        auto* scaler = object->AddComponent<AdaptiveCanvasScaler>();
        scaler->scaleFactor = 7; // the scene-data setting
        scaler->map = c.map;
        object->SetActive(true);
        Step();
        EXPECT_EQ(scaler->lastAppliedIndex, c.index);
        EXPECT_FLOAT_EQ(scaler->scaleFactor, c.scaleFactor);
        // The canvas is removed before the next case changes the resolution, so each case has just
        // one scaler.
        Destroy(object);
        Step();
    }
}

TEST_F(PresentationTest, ScalerCopiesAMappingOnlyWhenTheChoiceChanges) {
    platform.display.SetResolution({1280, 720});
    auto* scaler = SceneObject::Create("canvas")->AddComponent<AdaptiveCanvasScaler>();
    scaler->map = {Mapping(4, 3, 1), Mapping(16, 9, 2)};
    Step();
    EXPECT_FLOAT_EQ(scaler->scaleFactor, 2);
    scaler->scaleFactor = 5; // changed by hand: not overwritten while the mapping stays
    Step(3);
    EXPECT_FLOAT_EQ(scaler->scaleFactor, 5);
    // 1024 / 768 is 1.33, so only the 4:3 mapping fits; the new choice replaces the 5 set by hand.
    platform.display.SetResolution({1024, 768}); // turned to another display
    Step();
    EXPECT_FLOAT_EQ(scaler->scaleFactor, 1);
    EXPECT_EQ(scaler->lastAppliedIndex, 0);
}

TEST_F(PresentationTest, FontChooserFollowsTheDeviceLanguage) {
    struct Case {
        SystemLanguage device;
        std::vector<SystemLanguage> languages;
        bool swapped;
    };
    const Case cases[] = {
        {SystemLanguage::Arabic, {SystemLanguage::Arabic}, true},
        {SystemLanguage::English, {SystemLanguage::Arabic}, false},
        {SystemLanguage::Arabic, {}, false},
    };
    for (const Case& c : cases) {
        platform.language.SetSystemLanguage(c.device);
        auto* object = SceneObject::Create("label");
        object->SetActive(false);
        auto* label = object->AddComponent<TextLabel>();
        // Read before the chooser is added, so an unswapped label can be compared with its own
        // starting font.
        std::string before = label->fontName();
        auto* chooser = object->AddComponent<FontChooser>();
        chooser->alternativeFontLanguages = c.languages;
        chooser->alternativeFont = "NotoSansArabic-Regular";
        object->SetActive(true);
        // Both sides are bools: the label must have the alternative font exactly when the case
        // expects a swap.
        EXPECT_EQ(label->fontName() == "NotoSansArabic-Regular", c.swapped);
        if (!c.swapped) {
            EXPECT_EQ(label->fontName(), before);
        }
    }
}

TEST_F(PresentationTest, TheAlternativeFontScalesTheLabelsSizesToMatchTheLatinFace) {
    struct Case {
        SystemLanguage device;
        float scale;
        int size, min, max;
    } cases[] = {
        {SystemLanguage::Arabic, 1.12f, 45, 16, 54}, // 40, 14 and 48 scaled, rounded
        {SystemLanguage::Arabic, 1.0f, 40, 14, 48},
        {SystemLanguage::English, 1.12f, 40, 14, 48}, // the Latin face keeps its sizes
    };
    // At 1.12 the sizes come to 44.8, 15.68 and 53.76, which round to 45, 16 and 54; cutting off
    // the fraction would give 44, 15 and 53. The English case has the same scale but must ignore
    // it, as the font is not swapped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        platform.language.SetSystemLanguage(c.device);
        auto* object = SceneObject::Create("label");
        object->SetActive(false);
        auto* label = object->AddComponent<TextLabel>();
        label->SetFontSize(40);
        label->SetBestFitMinSize(14);
        label->SetBestFitMaxSize(48);
        auto* chooser = object->AddComponent<FontChooser>();
        chooser->alternativeFontLanguages = {SystemLanguage::Arabic};
        chooser->alternativeFont = "NotoSansArabic-Bold";
        chooser->alternativeFontScale = c.scale;
        object->SetActive(true);
        EXPECT_EQ(label->fontSize(), c.size);
        EXPECT_EQ(label->bestFitMinSize(), c.min);
        EXPECT_EQ(label->bestFitMaxSize(), c.max);
    }
}

// Builds an animated image and reports which of three known sprites it shows. Make keeps the image
// in a member, so Shown refers to the one made last.
class SpriteAnimationTest : public PresentationTest {
protected:
    std::vector<std::shared_ptr<Sprite>> frames{Frame(8), Frame(16), Frame(32)};
    UIImage* image = nullptr;
    SpriteAnimation* Make(bool loop, int frameCount = 3) {
        auto* object = SceneObject::Create("bubble");
        object->SetActive(false);
        image = object->AddComponent<UIImage>();
        auto* animation = object->AddComponent<SpriteAnimation>();
        // Takes the first frameCount sprites, so their indexes still match those that Shown
        // returns.
        animation->animationSprites.assign(frames.begin(), frames.begin() + frameCount);
        animation->loop = loop;
        object->SetActive(true);
        return animation;
    }
    int Shown() const {
        for (int i = 0; i < 3; ++i)
            if (image->sprite() == frames[i])
                return i;
        // Also the answer before the first frame appears, when the image has none of the three
        // sprites.
        return -1;
    }
};

TEST_F(SpriteAnimationTest, FramesAppearAtTheirTimesThenTheComponentDisables) {
    SpriteAnimation* animation = Make(false);
    std::vector<std::pair<int, int>> changes; // frame number, sprite index
    // Starts at the value Shown gives for no known sprite, so the first entry is the first real
    // frame.
    int last = -1;
    for (int f = 1; f <= 80; ++f) {
        Step();
        if (Shown() != last) {
            last = Shown();
            changes.emplace_back(f, last);
        }
    }
    // One sprite every 15 frames of 1/60 s is 0.25 s each, and the first also waits its turn. The
    // run goes on to frame 80, so a wrap back to the first sprite at frame 60 would add an entry.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{15, 0}, {30, 1}, {45, 2}}));
    EXPECT_FALSE(animation->enabled());
    EXPECT_EQ(Shown(), 2); // the last frame stays
}

TEST_F(SpriteAnimationTest, LoopingShowsTheFirstFrameAgainAtOneSecond) {
    Make(true);
    // The third sprite came at frame 45 and holds until 60, where the loop starts again without an
    // extra pause.
    Step(59);
    EXPECT_EQ(Shown(), 2);
    Step(1);
    EXPECT_EQ(Shown(), 0);
}

TEST_F(SpriteAnimationTest, PlayMidRunRestartsWithOneRoutine) {
    SpriteAnimation* animation = Make(false);
    Step(20); // frame 0 shown at 15
    animation->Play();
    // This reaches frame 34. Had the first run gone on, its second sprite would have come at frame
    // 30, ten frames after Play.
    Step(14);
    EXPECT_EQ(Shown(), 0);
    Step(1);
    EXPECT_EQ(Shown(), 0); // frame 0 again, 15 frames after Play
    Step(15);
    EXPECT_EQ(Shown(), 1);
    // The count covers the whole runtime, so a leftover routine from the first run would make it
    // 2.
    EXPECT_EQ(runtime->routineCount(), 1u);
}

TEST_F(SpriteAnimationTest, OneFrameShowsOnceAndReEnablingPlaysAgain) {
    SpriteAnimation* animation = Make(false, 1);
    Step(15);
    EXPECT_EQ(Shown(), 0);
    EXPECT_FALSE(animation->enabled());
    // The sprite is cleared so that its return can only come from the second run.
    image->SetSprite(nullptr);
    animation->SetEnabled(true);
    Step(15);
    EXPECT_EQ(Shown(), 0);
}

TEST_F(PresentationTest, SpriteRandomizerDrawsFromItsList) {
    auto only = Frame(4);
    auto* object = SceneObject::Create("deco");
    object->SetActive(false);
    auto* display = object->AddComponent<SpriteDisplay>();
    auto* randomizer = object->AddComponent<SpriteRandomizer>();
    // With one sprite in the list the draw has a single outcome, so the result can be checked
    // exactly.
    randomizer->spritesList = {only};
    object->SetActive(true);
    EXPECT_EQ(display->sprite(), only);

    std::vector<std::shared_ptr<Sprite>> three{Frame(1), Frame(2), Frame(3)};
    randomizer->spritesList = three;
    // A fixed seed makes the draws the same on every run, so the check that all three sprites turn
    // up cannot fail by chance.
    Random::InitState(7);
    std::set<Sprite*> seen;
    for (int i = 0; i < 40; ++i) {
        // Each switch off and on makes a new draw.
        randomizer->SetEnabled(false);
        randomizer->SetEnabled(true);
        seen.insert(display->sprite().get());
    }
    EXPECT_EQ(seen.size(), 3u);

    // With nothing to draw from, the sprite shown last must stay.
    randomizer->spritesList.clear();
    auto before = display->sprite();
    randomizer->SetEnabled(false);
    randomizer->SetEnabled(true);
    EXPECT_EQ(display->sprite(), before);
}

} // namespace
