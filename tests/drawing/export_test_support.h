#pragma once
// What the screenshot-chain tests share: the UI fixture with a scratch folder and a stand-in asset
// folder, and the real JPEG reader.

#include "tests/engine/ui/ui_test_support.h"

#include "engine/core/resources.h"
#include "tests/support/jpeg_reader.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace Orvale::ExportTest {

/// The whole file at `path` (empty when missing).
std::vector<uint8_t> ReadFile(const std::filesystem::path& path);

class ExportFixture : public Engine::UITest::UIFixture {
public:
    ExportFixture() {
        scratch = std::filesystem::temp_directory_path() /
                  ("orvale-export-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch / "assets");
        previousRoot = Engine::Resources::assetRoot();
        Engine::Resources::SetAssetRoot(scratch / "assets");
    }
    ~ExportFixture() override {
        Engine::Resources::SetAssetRoot(previousRoot);
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }

    /// Writes `bytes` at `relative` under the scratch folder, making its folders.
    std::filesystem::path Write(const std::filesystem::path& relative, const std::string& bytes) const {
        const auto path = scratch / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path scratch;
    std::filesystem::path previousRoot;
};

} // namespace Orvale::ExportTest
