/*
 * Exercises the individual controls on a fresh canvas: images, buttons, toggles, material colours,
 * text labels and polylines. Tests that involve clicks feed taps through the input system and let
 * frames run, while the others set properties and read the result directly. Buttons and toggles
 * show their state through a tint or alpha kept on the target graphic, apart from the graphic's
 * own colour, and the drawn colour combines them.
 */
#include "ui_test_support.h"

#include "engine/render/sprite.h"
#include "engine/ui/group_fader.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_polyline.h"
#include "engine/ui/ui_toggle.h"

using namespace Engine;
using namespace Engine::UITest;

namespace {

class ControlsTest : public UIFixture {
public:
    // Runs for each test, since the framework builds a new fixture every time. The null
    // initialiser of the field is applied before this body, so it does not undo the assignment.
    ControlsTest() { canvas = MakeCanvas(); }
    Canvas* canvas = nullptr;
};

TEST_F(ControlsTest, ImageFillAmountStaysWithinZeroToOne) {
    struct Case {
        float set;
        float read;
    };
    // Values outside the range are clamped to the nearer end. Not-a-number needs its own row: it
    // compares false with everything, so a plain clamp would let it through, and here it must read
    // back as 0.
    const Case cases[] = {{0.25f, 0.25f}, {1.5f, 1}, {-0.2f, 0}, {0, 0}, {1, 1}, {std::nanf(""), 0}};
    UIImage* image = MakeImage(canvas->sceneObject(), "Bar", {0, 0}, {100, 20});
    image->SetType(ImageType::Filled);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        image->SetFillAmount(c.set);
        EXPECT_FLOAT_EQ(image->fillAmount(), c.read);
    }
}

TEST_F(ControlsTest, SetNativeSizeUsesTheSpritesPixelsAndTheCanvasUnits) {
    auto texture = std::make_shared<Texture>(64, 32);
    SpriteDef def;
    // Twice the canvas's 100 units, which halves the size: 64 / 200 × 100 = 32 and 32 / 200 × 100
    // = 16.
    def.pixelsPerUnit = 200;
    UIImage* image = MakeImage(canvas->sceneObject(), "Icon", {0, 0}, {10, 10});
    image->SetSprite(Sprite::Create(texture, def));
    image->SetNativeSize();
    // 64 × 32 sprite pixels at 200 per unit, on a canvas of 100 reference pixels per unit.
    EXPECT_EQ(image->uiRect()->rect().size(), Vec2(32, 16));
}

TEST_F(ControlsTest, AButtonClicksOnlyWhileInteractable) {
    // An offset of zero centres the button at {400, 300} on the screen, the point that the taps
    // use.
    UIImage* face = MakeImage(canvas->sceneObject(), "Button", {0, 0}, {160, 60});
    auto* button = face->sceneObject().AddComponent<UIButton>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Step();
    Tap({400, 300});
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(false);
    Tap({400, 300});
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(true);
    // The fader sits on the canvas, an ancestor of the button. The button's own flag stays true,
    // yet the group's flag alone must block the click and put the button in the disabled state.
    auto* fader = canvas->sceneObject().AddComponent<GroupFader>();
    fader->SetInteractable(false);
    Tap({400, 300});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Disabled);
    fader->SetInteractable(true);
    Tap({400, 300});
    EXPECT_EQ(clicks, 2);
    // A press from code raises the same click event without any pointer.
    button->Press();
    EXPECT_EQ(clicks, 3);
}

TEST_F(ControlsTest, AButtonTintsItsTargetByState) {
    UIImage* face =
        MakeImage(canvas->sceneObject(), "Button", {0, 0}, {160, 60}, ColorRGBA(0.2f, 0.6f, 1, 1));
    auto* button = face->sceneObject().AddComponent<UIButton>();
    ColorBlock colors;
    colors.pressedColor = ColorRGBA(0.5f, 0.5f, 0.5f, 1);
    colors.disabledColor = ColorRGBA(1, 1, 1, 0.5f);
    colors.fadeDuration = 0.1f;
    button->SetColors(colors);
    // In the normal state the tint is white, which leaves the graphic's colour as it is.
    EXPECT_EQ(face->stateTint(), ColorRGBA::White());
    Input::FeedPointerDown(0, {400, 300});
    Step(10); // longer than the fade
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Pressed);
    EXPECT_TRUE(NearBytes(face->stateTint(), colors.pressedColor));
    // The graphic's own colour is untouched; the drawn colour is the product.
    EXPECT_EQ(face->color(), ColorRGBA(0.2f, 0.6f, 1, 1));
    // Channel by channel: 0.2 × 0.5 = 0.1, 0.6 × 0.5 = 0.3 and 1 × 0.5 = 0.5.
    EXPECT_TRUE(NearBytes(face->DrawColor(1), ColorRGBA(0.1f, 0.3f, 0.5f, 1)));
    Input::FeedPointerUp(0, {400, 300});
    // Lets the fade back from the pressed tint finish before the next state change starts another.
    Step(10);
    button->SetInteractable(false);
    Step(10);
    EXPECT_TRUE(NearBytes(face->stateTint(), colors.disabledColor));
    // The argument is a further factor on alpha only: 1 × 0.5 from the disabled tint × 0.5 = 0.25.
    EXPECT_TRUE(NearBytes(face->DrawColor(0.5f), ColorRGBA(0.2f, 0.6f, 1, 0.25f)));
}

TEST_F(ControlsTest, ToggleFlipsOnClickAndTellsItsListeners) {
    UIImage* box = MakeImage(canvas->sceneObject(), "Toggle", {0, 0}, {40, 40});
    // The tick is a child lying over the middle of the box, so the taps land on it and reach the
    // toggle through its parent.
    UIImage* tick = MakeImage(box->sceneObject(), "Tick", {0, 0}, {30, 30});
    auto* toggle = box->sceneObject().AddComponent<UIToggle>();
    toggle->SetGraphic(tick);
    std::vector<bool> heard;
    toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FLOAT_EQ(tick->stateAlpha(), 1);
    Step();
    Tap({400, 300});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FLOAT_EQ(tick->stateAlpha(), 0);
    Tap({400, 300});
    EXPECT_TRUE(toggle->isOn());
    // The graphic must follow the new value even though the listeners hear nothing.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FLOAT_EQ(tick->stateAlpha(), 0);
    toggle->SetIsOn(false); // no change, no event
    toggle->SetIsOn(true);
    // False and true come from the two taps, the last true from the final setter call. The silent
    // change and the call that changed nothing leave no entry.
    EXPECT_EQ(heard, (std::vector<bool>{false, true, true}));
    toggle->SetInteractable(false);
    Tap({400, 300});
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(ControlsTest, MaterialTintAndHueChangeTheDrawnColour) {
    UIImage* image = MakeImage(canvas->sceneObject(), "Swatch", {0, 0}, {10, 10}, ColorRGBA(1, 0, 0, 1));
    EXPECT_TRUE(NearBytes(image->DrawColor(1), ColorRGBA(1, 0, 0, 1)));
    // The material colour multiplies the image's: red 1 × 0.5, green and blue 0 × 1, alpha 1 ×
    // 0.5.
    image->material().SetColor(Material::kColor, ColorRGBA(0.5f, 1, 1, 0.5f));
    EXPECT_TRUE(NearBytes(image->DrawColor(1), ColorRGBA(0.5f, 0, 0, 0.5f)));
    // Back to white, so that the hue checks below see the hue shift alone.
    image->material().SetColor(Material::kColor, ColorRGBA::White());
    // A third of a turn takes red to green, two thirds to blue.
    image->material().SetFloat(Material::kHue, 1.0f / 3.0f);
    EXPECT_TRUE(NearBytes(image->DrawColor(1), ColorRGBA(0, 1, 0, 1)));
    image->material().SetFloat(Material::kHue, 2.0f / 3.0f);
    EXPECT_TRUE(NearBytes(image->DrawColor(1), ColorRGBA(0, 0, 1, 1)));
    // An unknown float property returns the default passed in, an unknown colour returns white.
    EXPECT_FLOAT_EQ(image->material().GetFloat("_Missing", 7), 7);
    EXPECT_EQ(image->material().GetColor("_Missing"), ColorRGBA::White());
}

TEST_F(ControlsTest, TextLabelFontsAndMeasures) {
    UIRect* r = MakeRect(canvas->sceneObject(), "Label", {0, 0}, {300, 40});
    auto* label = r->sceneObject().AddComponent<TextLabel>();
    label->SetText("Hello");
    label->SetFontSize(20);
    EXPECT_EQ(label->font()->name(), kDefaultFontName);
    const float width = label->preferredWidth();
    // A range rather than an exact number, as the width depends on the font's metrics.
    EXPECT_GT(width, 40);
    EXPECT_LT(width, 70);
    // The advances add up to the preferred width of one line.
    float sum = 0;
    // A character without an advance counts as 0, which leaves the sum short and fails the
    // comparison.
    for (char32_t c : std::u32string(U"Hello"))
        sum += label->GetCharacterAdvance(c, 20).value_or(0);
    EXPECT_NEAR(sum, width, 0.5f);
    // A failed change reports false, logs one error and keeps the font that was in use.
    EXPECT_FALSE(label->SetFont("NoSuchFont"));
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "NoSuchFont"), 1);
    EXPECT_EQ(label->font()->name(), kDefaultFontName);
    EXPECT_TRUE(label->SetFont(kArabicFontName));
    EXPECT_EQ(label->font()->name(), kArabicFontName);
    // The layout is kept until something changes.
    auto first = label->layout();
    EXPECT_EQ(label->layout(), first);
    label->SetText("Hello, world");
    EXPECT_NE(label->layout(), first);
    // Best fit shrinks a long text into its rectangle.
    label->SetText("A rather long sentence that cannot fit on one line of this label at all");
    label->SetBestFit(true);
    label->SetBestFitMinSize(6);
    label->SetBestFitMaxSize(20);
    // Being strictly below the maximum shows that the text really shrank; the minimum still bounds
    // it from below.
    EXPECT_LT(label->appliedFontSize(), 20);
    EXPECT_GE(label->appliedFontSize(), 6);
}

TEST_F(ControlsTest, PolylineGeometryFollowsForcedUpdates) {
    UIRect* r = MakeRect(canvas->sceneObject(), "Line", {0, 0}, {200, 200});
    auto* line = r->sceneObject().AddComponent<UIPolyline>();
    line->points.push_back({});
    line->points[0].positions = {{0, 0}, {100, 0}};
    line->ForceMeshUpdate();
    const uint64_t built = line->meshVersion();
    // Stops the test here if the count is wrong, because the following lines index the first run.
    ASSERT_EQ(line->builtRuns().size(), 1u);
    EXPECT_EQ(line->builtRuns()[0].size(), 2u);
    // A change without a forced update keeps the old geometry.
    line->points[0].positions.push_back({100, 100});
    EXPECT_EQ(line->builtRuns()[0].size(), 2u);
    line->ForceMeshUpdate();
    // Exactly one step up: the forced update counts, the edit to the points before it does not.
    EXPECT_EQ(line->meshVersion(), built + 1);
    EXPECT_EQ(line->builtRuns()[0].size(), 3u);
    // A rounded corner replaces the sharp turn with an arc of points.
    line->points[0].roundingDistance = 20;
    line->points[0].maxAngle = 45;
    line->ForceMeshUpdate();
    EXPECT_GT(line->builtRuns()[0].size(), 3u);
    EXPECT_EQ(line->builtRuns()[0].back(), Vec2(100, 100));
    // Hits land on the stroke only.
    line->SetLineThickness(10);
    EXPECT_TRUE(line->HitTest({50, 3}));
    EXPECT_FALSE(line->HitTest({50, 30}));
}

} // namespace
