/*
 * Each test builds a label in a fresh engine runtime, steps frames by hand and compares the shown
 * text with a small English and French table served from memory. The fixture swaps in its own
 * runtime, settings store and table for every test and puts the earlier runtime back afterwards.
 * These are process-wide, so labels find them without being handed anything. Frames pass only
 * through the fixture's stepping, which lets a test look at a label both before and after its
 * first frame.
 */
#include "localization/ui_localize.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/text_label.h"
#include "localization/internal/localization_test_access.h"
#include "localization/localization.h"

#include <gtest/gtest.h>

using namespace Engine;
using Orvale::Utilities::Localization;
using Orvale::Utilities::LocalizationTestAccess;

namespace {

class LabelsTest : public ::testing::Test {
protected:
    LabelsTest() {
        previous = Runtime::CurrentOrNull();
        Runtime::SetCurrent(nullptr);
        runtime = std::make_unique<Runtime>();
        Runtime::SetCurrent(runtime.get());
        settings = SettingsStore::OpenInMemory();
        SettingsStore::SetCurrent(settings.get());
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
        LocalizationTestAccess::ResetAll();
        // Answers for the one table name and returns nullopt for others. The EMPTY row has a key
        // but no text in either language, which is a different case from a key that is absent.
        Localization::loadFunction = [](std::string_view name) -> std::optional<std::string> {
            if (name != "Localization")
                return std::nullopt;
            return std::string("KEY,English,French\n"
                               "MENU_TITLE,Puzzles,Casse-tête\n"
                               "LEVEL,Level {0},Niveau {0}\n"
                               "BRACES,{{left}} and {0},{{gauche}} et {0}\n"
                               "EMPTY,,\n");
        };
        Localization::language("English");
    }
    // The runtime goes first, while the settings store is still current. The store itself is freed
    // after this body, when the current pointer no longer refers to it.
    ~LabelsTest() override {
        runtime.reset();
        LocalizationTestAccess::ResetAll();
        SettingsStore::SetCurrent(nullptr);
        Runtime::SetCurrent(previous);
    }
    // The object stays inactive until text and key are both set, so the component is first enabled
    // with its final values. The returned pointers are plain references into the scene; tests
    // don't delete them.
    template <class L>
    std::pair<TextLabel*, L*> Make(const std::string& authored, const std::string& key) {
        auto* o = SceneObject::Create("label");
        o->SetActive(false);
        auto* text = o->AddComponent<TextLabel>();
        text->SetText(authored);
        auto* l = o->AddComponent<L>();
        l->key = key;
        o->SetActive(true);
        return {text, l};
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i)
            runtime->Frame(1.0 / 60);
    }
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<SettingsStore> settings;
    Runtime* previous = nullptr;
};

TEST_F(LabelsTest, AnEmptyKeyIsTakenFromTheAuthoredTextAtTheFirstFrame) {
    auto [text, l] = Make<UILocalize>("MENU_TITLE", "");
    EXPECT_EQ(text->text(), "MENU_TITLE"); // nothing before the first frame
    Step();
    EXPECT_EQ(l->key, "MENU_TITLE");
    EXPECT_EQ(text->text(), "Puzzles");
}

TEST_F(LabelsTest, LanguageChangesShowOnlyAfterReEnabling) {
    auto [text, l] = Make<UILocalize>("", "MENU_TITLE");
    Step();
    // The Step after the switch shows that a running label doesn't follow the language. Toggling
    // the object updates the text at once, with no further frame.
    Localization::language("French");
    Step();
    EXPECT_EQ(text->text(), "Puzzles");
    l->sceneObject().SetActive(false);
    l->sceneObject().SetActive(true);
    EXPECT_EQ(text->text(), "Casse-tête");
}

TEST_F(LabelsTest, EmptyTextKeepsThePreviousOneAndUnknownKeysShowTheKey) {
    auto [text, l] = Make<UILocalize>("before", "EMPTY");
    Step();
    EXPECT_EQ(text->text(), "before");
    auto [text2, l2] = Make<UILocalize>("x", "NO_SUCH_KEY");
    Step();
    EXPECT_EQ(text2->text(), "NO_SUCH_KEY");
}

TEST_F(LabelsTest, FormattedLabelsFillTheirArgumentsOrKeepThePlaceholders) {
    auto [plain, a] = Make<UIFormattedLocalize>("", "LEVEL");
    Step();
    EXPECT_EQ(plain->text(), "Level {0}");
    EXPECT_EQ(Log::Captured().size(), 0u);

    auto [numbered, b] = Make<UIFormattedLocalize>("", "LEVEL");
    b->formatArgs = {Orvale::Utilities::FormatArgument(7)};
    Step();
    EXPECT_EQ(numbered->text(), "Level 7");

    // Formatting without arguments fails, so the label keeps the text as it stands: "{{" stays.
    auto [braces, c] = Make<UIFormattedLocalize>("", "BRACES");
    Step();
    EXPECT_EQ(braces->text(), "{{left}} and {0}");
    auto [filled, d] = Make<UIFormattedLocalize>("", "BRACES");
    // Successful formatting also turns the doubled braces into single ones: "{{left}} and {0}"
    // with 2 gives "{left} and 2".
    d->formatArgs = {Orvale::Utilities::FormatArgument(2)};
    Step();
    EXPECT_EQ(filled->text(), "{left} and 2");
    EXPECT_EQ(Log::Captured().size(), 0u);
}

TEST_F(LabelsTest, RightToLeftTextsAreWrappedFromTheRight) {
    auto [text, l] = Make<UILocalize>("", "MENU_TITLE");
    Step();
    EXPECT_FALSE(text->rightToLeftLines());
    // The flag is set by hand while the language stays English, so only the wrapping direction is
    // under test. The label reads it when it is enabled again.
    Localization::IsRTL(true);
    Localization::language("English");
    l->sceneObject().SetActive(false);
    l->sceneObject().SetActive(true);
    EXPECT_TRUE(text->rightToLeftLines());
}

} // namespace
