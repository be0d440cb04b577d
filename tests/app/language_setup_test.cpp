/*
 * Checks which table column a device language selects, how Arabic text comes out, and that the
 * setup component starts its scene loader. Run sets the device language, then activates an object
 * holding the component, and the tests read the result from the static Localization state. That
 * state outlasts a test, so it is reset before and after each one.
 */
#include "app/language_setup.h"

#include "app_fixture.h"
#include "engine/platform/arabic_shaper.h"
#include "engine/platform/platform.h"
#include "localization/internal/localization_test_access.h"
#include "localization/localization.h"

#include <fstream>
#include <sstream>

using namespace Engine;
using Orvale::Utilities::Localization;
using Orvale::Utilities::LocalizationTestAccess;

namespace {

class LanguageSetupTest : public AppTest {
protected:
    TestPlatform platform;
    void SetUp() override {
        LocalizationTestAccess::ResetAll();
        // The app's own table.
        std::ifstream shipped(std::string(ORVALE_ASSET_DIR) + "/Resources/Localization.csv",
                              std::ios::binary);
        // The table is copied byte for byte into the test's own asset folder, so the expected
        // words below come from the shipped translations.
        std::stringstream bytes;
        bytes << shipped.rdbuf();
        WriteFile("Resources/Localization.csv", bytes.str());
    }
    void TearDown() override { LocalizationTestAccess::ResetAll(); }

    LanguageSetup* Run(SystemLanguage device, std::vector<LanguageSetup::Language> languages) {
        platform.language.SetSystemLanguage(device);
        auto* object = SceneObject::Create("setup");
        // The object stays inactive until its languages are filled in. Run takes no Step, so the
        // choice has to be made within SetActive(true).
        object->SetActive(false);
        auto* setup = object->AddComponent<LanguageSetup>();
        setup->languages = std::move(languages);
        object->SetActive(true);
        return setup;
    }
};

const std::vector<LanguageSetup::Language> kAppLanguages = {
    {"English", SystemLanguage::English, false}, {"French", SystemLanguage::French, false},
    {"German", SystemLanguage::German, false},   {"Spanish", SystemLanguage::Spanish, false},
    {"Arabic", SystemLanguage::Arabic, true},
};

TEST_F(LanguageSetupTest, DeviceLanguagePicksItsColumn) {
    struct Case {
        SystemLanguage device;
        std::vector<LanguageSetup::Language> languages;
        const char* language;
        const char* drawing; // MENU_DRAWING in that language
    };
    const Case cases[] = {
        {SystemLanguage::French, kAppLanguages, "French", "Dessiner"},
        {SystemLanguage::Italian, kAppLanguages, "IT", "Disegna"},  // no entry: IT stays
        {SystemLanguage::Japanese, kAppLanguages, "IT", "Disegna"}, // no match
        {SystemLanguage::German, {}, "IT", "Disegna"},              // empty list
        {SystemLanguage::English,                                   // two matches: the last wins
         {{"English", SystemLanguage::English, false}, {"Spanish", SystemLanguage::English, false}},
         "Spanish",
         "Dibujar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Without this reset the Italian case, which expects IT to stay, would still find French
        // from the case before it.
        LocalizationTestAccess::ResetAll();
        Run(c.device, c.languages);
        EXPECT_EQ(Localization::language(), c.language);
        EXPECT_EQ(Localization::Get("MENU_DRAWING").value_or("<none>"), c.drawing);
        EXPECT_FALSE(Localization::IsRTL());
    }
}

TEST_F(LanguageSetupTest, ArabicReadsRightToLeftWithJoinedLetters) {
    Run(SystemLanguage::Arabic, kAppLanguages);
    EXPECT_TRUE(Localization::IsRTL());
    EXPECT_EQ(Localization::language(), "Arabic");
    // "ارسم" shaped for display: presentation forms in visual (reversed) order.
    std::string shown = Localization::Get("MENU_DRAWING").value_or("");
    // The expected text comes from the shaper itself, so this line alone would also pass if
    // shaping changed nothing; the next one rules that out.
    EXPECT_EQ(shown, ShapeArabicForDisplay("ارسم"));
    EXPECT_NE(shown, "ارسم");
    // The fixture emptied the log capture, so only messages since the start of this test count.
    EXPECT_EQ(Log::CountContaining(LogLevel::Warning, "already present"), 0);
}

TEST_F(LanguageSetupTest, TheLoaderIsToldToLoad) {
    WriteFile("scenes/Next.json", R"({"name": "Next", "objects": [{"name": "NextMarker"}]})");
    auto* loaderObject = SceneObject::Create("loader");
    auto* loader = loaderObject->AddComponent<Orvale::Utilities::SceneManagement::SceneLoader>();
    // With a manual loader the scene can only open because the setup component asked for it.
    loader->loadOn = Orvale::Utilities::SceneManagement::LoadOn::Manual;
    loader->sceneName = "Next";
    platform.language.SetSystemLanguage(SystemLanguage::English);
    auto* object = SceneObject::Create("setup");
    object->SetActive(false);
    auto* setup = object->AddComponent<LanguageSetup>();
    setup->sceneLoader = Ref<Orvale::Utilities::SceneManagement::SceneLoader>(loader);
    object->SetActive(true);
    // A few frames give the load time to finish before the marker is looked up.
    Step(4);
    EXPECT_NE(runtime->FindObject("NextMarker"), nullptr);
}

} // namespace
