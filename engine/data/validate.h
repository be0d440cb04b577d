#pragma once
// Checking every shipped scene and template of an asset folder, for the validator tool and the
// test that guards the shipped data.

#include <filesystem>
#include <string>
#include <vector>

namespace Engine::Data {

/// What a check of an asset folder found.
struct ValidationReport {
    int filesChecked = 0;
    /// One entry per refused file; an entry may hold several lines, one per fault.
    std::vector<std::string> errors;
};

/// Loads every scene under `assetRoot`/scenes and every template under `assetRoot`/Resources
/// (all of Prefabs/, and any other .json whose top level is {"object": …}) and reports what is
/// refused. Uses `assetRoot` as the asset root while it runs and puts the previous one back.
ValidationReport ValidateAssetFolder(const std::filesystem::path& assetRoot);

} // namespace Engine::Data
