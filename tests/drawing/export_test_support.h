#pragma once
// What the picture-export tests share: the UI fixture with a scratch folder, a stand-in asset
// folder, and a real JPEG reader (libjpeg) that says whether bytes decode and what density they
// declare.

#include "tests/engine/ui/ui_test_support.h"

#include "engine/core/resources.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace Orvale::ExportTest {

/// What a standard JPEG reader makes of a file.
struct JpegInfo {
    bool valid = false;      // the header and every scan line decoded without a warning
    bool jfif = false;       // a JFIF APP0 segment was read
    int densityUnit = -1;    // 0 none, 1 dots per inch, 2 dots per centimetre
    int xDensity = 0;
    int yDensity = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // the decoded pixels, 3 bytes each, top row first
};

/// Decodes `bytes` with libjpeg, fully.
JpegInfo ReadJpeg(const std::vector<uint8_t>& bytes);

/// The 20 bytes that make the encoder's JFIF segment declare 300 × 300 dots per inch.
std::vector<uint8_t> Header300Dpi();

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
