/*
 * Checks an asset folder by loading its scenes and templates with the ordinary loaders and
 * collecting their messages. The loaders find files and label them through the global asset root,
 * so ValidateAssetFolder points it at the folder being checked for the duration and restores it at
 * the end. One refused file doesn't stop the rest.
 */
#include "engine/data/validate.h"

#include "engine/core/file_reader.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/data/json_reader.h"
#include "engine/data/scene_data.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Engine::Data {

namespace {

// The .json files under `folder`, in a stable order so reports compare across runs.
std::vector<std::filesystem::path> JsonFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // A missing folder gives an empty list, so an asset folder without scenes/ or Resources/ is
    // not an error in itself.
    if (!std::filesystem::is_directory(folder, ec))
        return files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

// True when a .json file outside Prefabs/ has the shape of a template; other JSON there is a
// text resource that code reads by itself. Text that is not JSON is reported either way.
bool LooksLikeTemplate(const std::filesystem::path& file, std::string& error) {
    // False has two meanings, told apart by `error`: filled when the file can't be read or parsed,
    // untouched when it is valid JSON of some other shape.
    auto text = ReadWholeTextFile(file, FileKind::SceneData);
    if (!text) {
        error = FileLabel(file) + ": the file " + text.error();
        return false;
    }
    std::string parseError;
    auto root = ParseJson(*text, parseError);
    if (!root) {
        error = FileLabel(file) + ": " + parseError;
        return false;
    }
    return root->IsRecord() && root->Member("object");
}

} // namespace

ValidationReport ValidateAssetFolder(const std::filesystem::path& assetRoot) {
    ValidationReport report;
    const std::filesystem::path previousRoot = Resources::assetRoot();
    // Has to come before the loops: FileLabel and the lookup of templates named in fields both use
    // this root.
    Resources::SetAssetRoot(assetRoot);
    InstallResourceLoaders();

    const auto scenes = assetRoot / "scenes";
    for (const auto& file : JsonFiles(scenes)) {
        ++report.filesChecked;
        // A file in a subfolder is counted and reported but not loaded, since a plain name cannot
        // reach it.
        if (file.parent_path() != scenes) {
            report.errors.push_back(
                FileLabel(file) + ": scenes are opened by plain name; the file must lie directly in scenes/");
            continue;
        }
        std::string error;
        if (!LoadSceneFile(file, error))
            report.errors.push_back(error);
    }

    const auto resources = assetRoot / "Resources";
    for (const auto& file : JsonFiles(resources)) {
        auto rel = file.lexically_relative(resources);
        // The first part of the relative path decides: for "Prefabs/Robot.json" it is "Prefabs".
        // Files there skip the shape test, so one without an "object" is reported as a fault
        // instead of passed over.
        bool isPrefab = *rel.begin() == "Prefabs";
        std::string error;
        if (!isPrefab && !LooksLikeTemplate(file, error)) {
            if (!error.empty()) {
                ++report.filesChecked;
                report.errors.push_back(error);
            }
            continue;
        }
        ++report.filesChecked;
        // Changes `rel` in place: "Prefabs/Robot.json" becomes "Prefabs/Robot", the form in which
        // fields name a template.
        std::string resourcePath = rel.replace_extension().generic_string();
        if (!LoadTemplateFile(file, resourcePath, error))
            report.errors.push_back(error);
    }

    // Only the root is put back; the resource loaders stay installed.
    Resources::SetAssetRoot(previousRoot);
    return report;
}

} // namespace Engine::Data
