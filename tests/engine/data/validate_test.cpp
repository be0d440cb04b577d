/*
 * Builds small asset folders under root and checks what Data::ValidateAssetFolder counts and
 * refuses. The tests write JSON scenes and templates, call the validator once per folder state,
 * and match the returned report. Errors are matched by position, so the order of the report counts
 * as well as its text.
 */
#include "data_test_support.h"

#include "engine/data/validate.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

class ValidateTest : public DataTest {};

TEST_F(ValidateTest, AnEmptyFolderHasNothingToRefuse) {
    // The second call runs with neither subfolder present, so a missing folder has to give a count
    // of zero rather than an exception.
    auto report = Data::ValidateAssetFolder(root);
    EXPECT_EQ(report.filesChecked, 0);
    EXPECT_TRUE(report.errors.empty());
    std::filesystem::remove_all(root / "scenes");
    std::filesystem::remove_all(root / "Resources");
    report = Data::ValidateAssetFolder(root);
    EXPECT_EQ(report.filesChecked, 0);
}

// Ten files are written and the count is 7, so being under scenes or Resources is not enough to be
// counted. Config.json, valid JSON with no "object", draws no error.
TEST_F(ValidateTest, EverySceneAndTemplateIsLoadedAndEachRefusedFileReported) {
    const char* good = R"({"objects": [{"name": "A", "components": [{"type": "Tests.Data.Target"}]}]})";
    const char* badType = R"({"objects": [{"name": "A", "components": [{"type": "Tests.Data.Nope"}]}]})";
    Write("scenes/Good.json", good);
    Write("scenes/Bad.json", badType);
    // The content is the same as Good.json, so the refusal comes from the subfolder alone.
    Write("scenes/old/Level.json", good);
    Write("scenes/notes.txt", "not data");
    Write("Resources/Prefabs/Robot.json", R"({"object": {"name": "R"}})");
    Write("Resources/Prefabs/Parts/Arm.json", R"({"object": {"name": "Arm", "rotation": 5}})");
    Write("Resources/Extra/Gadget.json",
          R"({"object": {"name": "G", "components": [{"type": "Tests.Data.Nope"}]}})");
    Write("Resources/Config.json", R"({"volume": 3})");
    Write("Resources/Broken.json", "{volume: 3}");
    Write("Resources/Localization.csv", "key,en\n");

    // The asset root is global state, so a validation run has to leave it as it found it.
    const auto previousRoot = Resources::assetRoot();
    auto report = Data::ValidateAssetFolder(root);
    EXPECT_EQ(Resources::assetRoot(), previousRoot);
    EXPECT_EQ(report.filesChecked, 7);
    const std::vector<std::string> expected = {
        "assets/scenes/Bad.json: objects[0].components[0].type: unknown type \"Tests.Data.Nope\"",
        "assets/scenes/old/Level.json: scenes are opened by plain name",
        "assets/Resources/Broken.json: line 1, column 2:",
        "assets/Resources/Extra/Gadget.json: object.components[0].type: unknown type \"Tests.Data.Nope\"",
        "assets/Resources/Prefabs/Parts/Arm.json: object.rotation: unknown key",
    };
    // Stops the test on a size mismatch, because the loop below indexes both vectors with one
    // counter. Each entry needs to hold the expected text only as a substring.
    ASSERT_EQ(report.errors.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(report.errors[i].find(expected[i]), std::string::npos) << report.errors[i];
}

// One bad template gives two errors: the scene's, with the template's message nested inside it,
// and the template's own. The count stays at 2, so loading Robot.json through the scene does not
// count it again.
TEST_F(ValidateTest, ATemplateReferencedFromASceneIsCheckedThroughTheSceneToo) {
    Write("scenes/Factory.json", R"({"objects": [{"name": "F", "components": [
        {"type": "Tests.Data.Kitchen", "fields": {"spawn": "Prefabs/Robot"}}]}]})");
    Write("Resources/Prefabs/Robot.json", R"({"object": {"name": "R", "children": [{"name": "R/2"}]}})");
    auto report = Data::ValidateAssetFolder(root);
    EXPECT_EQ(report.filesChecked, 2);
    ASSERT_EQ(report.errors.size(), 2u);
    EXPECT_NE(
        report.errors[0].find("assets/scenes/Factory.json: objects[0].components[0].fields.spawn: template "
                              "\"Prefabs/Robot\" could not be loaded: assets/Resources/Prefabs/Robot.json: "
                              "object.children[0].name: an object name cannot contain '/'"),
        std::string::npos)
        << report.errors[0];
    EXPECT_NE(report.errors[1].find("assets/Resources/Prefabs/Robot.json: object.children[0].name"),
              std::string::npos)
        << report.errors[1];
}

} // namespace
