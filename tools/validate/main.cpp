// orvale-validate [asset-folder]: loads every scene under scenes/ and every template under
// Resources/ and prints each refused file with the JSON path of its faults. Exits with 1 when
// anything was refused, 2 when the folder is missing.

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/data/scene_data.h"
#include "engine/data/validate.h"

#include <cstring>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0))) {
        std::cout
            << "usage: orvale-validate [asset-folder]\n"
               "Loads every scene and template of the asset folder (default: the source tree's assets/)\n"
               "and prints what is refused.\n";
        return argc > 2 ? 2 : 0;
    }
    std::filesystem::path root =
        argc == 2 ? std::filesystem::path(argv[1]) : std::filesystem::path(ORVALE_ASSET_DIR);
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        std::cerr << "orvale-validate: no asset folder at " << root.generic_string() << "\n";
        return 2;
    }
    // The report says everything once; the loaders' own log lines would repeat it.
    Engine::Log::SetEchoToStderr(false);
    Engine::Runtime runtime;
    Engine::Data::Install(runtime);
    Engine::Data::ValidationReport report = Engine::Data::ValidateAssetFolder(root);
    for (const auto& error : report.errors)
        std::cout << error << "\n";
    std::cout << "orvale-validate: " << report.filesChecked << " file"
              << (report.filesChecked == 1 ? "" : "s") << " checked, " << report.errors.size()
              << " refused\n";
    return report.errors.empty() ? 0 : 1;
}
