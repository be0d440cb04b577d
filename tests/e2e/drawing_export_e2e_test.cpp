// The drawing export end to end: a fresh install opens the drawing board, draws eight points and
// exports them; the permission is asked for and granted. The gallery folder then holds one JPEG,
// named after the product and the seconds, that a standard reader decodes at the export card's
// 1280 × 720 and 300 × 300 dpi, and that shows the card: the path's colour inside the preview and
// the coordinate labels' colours in the list.

#include "tests/support/jpeg_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Orvale::ExportTest::JpegInfo;
using Orvale::ExportTest::ReadJpeg;

const std::string kBinary = std::string(ORVALE_BINARY_DIR) + "/orvale-play";
const std::string kScript = std::string(ORVALE_SOURCE_DIR) + "/tests/e2e/drawing_export.script";

struct Box {
    const char* name;
    int left, top, right, bottom; // pixels of the 1280 × 720 card, from the top left
};

// The share of a box's pixels near one colour (0xRRGGBB).
double Share(const JpegInfo& info, const Box& b, unsigned rgb) {
    const int want[3] = {static_cast<int>((rgb >> 16) & 255), static_cast<int>((rgb >> 8) & 255),
                         static_cast<int>(rgb & 255)};
    int hits = 0, n = 0;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x, ++n) {
            const uint8_t* p = &info.rgb[(static_cast<size_t>(y) * info.width + x) * 3];
            hits += std::abs(p[0] - want[0]) < 24 && std::abs(p[1] - want[1]) < 24 && std::abs(p[2] - want[2]) < 24;
        }
    return n ? static_cast<double>(hits) / n : 0;
}

TEST(DrawingExportEndToEnd, TheGalleryGetsA300DpiJpegOfTheCardWithThePathAndTheList) {
    const auto dir = std::filesystem::temp_directory_path() / ("orvale-export-e2e-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string command = "cd '" + dir.string() + "' && LANG=C LC_ALL= LC_MESSAGES= '" + kBinary +
                                "' --headless --data-dir data --gallery-dir gallery --script '" + kScript +
                                "' 2>>log.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (dir / "log.txt");

    std::vector<std::filesystem::path> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "gallery" / "Orvale Play"))
        pictures.push_back(entry.path());
    ASSERT_EQ(pictures.size(), 1u);
    // The headless clock of the platform doubles stands at 1700000000 seconds.
    EXPECT_EQ(pictures[0].filename(), "Orvale_Play_1700000000.jpg");
    std::ifstream in(pictures[0], std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const JpegInfo info = ReadJpeg(bytes);
    ASSERT_TRUE(info.valid);
    EXPECT_TRUE(info.jfif);
    EXPECT_EQ(info.densityUnit, 1);
    EXPECT_EQ(info.xDensity, 300);
    EXPECT_EQ(info.yDensity, 300);
    ASSERT_EQ(info.width, 1280);
    ASSERT_EQ(info.height, 720);

    // The path (the line colour) runs through the preview on the card's left; the list's labels
    // (the column colours of A, C, E) sit at its upper right, two rows for eight moves; below them
    // the card is bare paper.
    const Box preview{"preview", 80, 110, 620, 650};
    const Box list{"list", 650, 110, 1240, 220};
    const Box bare{"under the list", 650, 240, 1240, 620};
    EXPECT_GT(Share(info, preview, 0x118AB2), 0.03) << preview.name;
    for (unsigned column : {0xE07A5Fu, 0x5FA883u, 0x9B72CFu})
        EXPECT_GT(Share(info, list, column), 0.02) << std::hex << column;
    EXPECT_GT(Share(info, bare, 0xFFFDF7), 0.99) << bare.name;
    std::filesystem::remove_all(dir);
}

} // namespace
