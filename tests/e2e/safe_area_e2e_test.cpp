// The tangram scene on a phone whose notch cuts into the left of the screen: the level map keeps to
// the safe area while the background fills the screen, and turning the phone round (the notch to
// the right, the same size of safe area) moves the map with it.

#include "engine/render/image_codec.h"
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string kBinary = std::string(ORVALE_BINARY_DIR) + "/orvale-play";

Engine::Texture Shot(const std::filesystem::path& file) {
    auto bytes = Engine::ReadFileBytes(file.string());
    EXPECT_TRUE(bytes) << file;
    if (!bytes)
        return Engine::Texture(1, 1, Engine::TextureFormat::RGBA32);
    auto picture = Engine::DecodePng(*bytes);
    EXPECT_TRUE(picture) << file;
    return picture ? std::move(*picture) : Engine::Texture(1, 1, Engine::TextureFormat::RGBA32);
}

// The back button is a salmon disc; the sky behind it is pale blue.
bool IsBackButton(const Engine::Texture& t, int x, int y) {
    const auto p = t.GetPixel32(x, y);
    return p[0] > 200 && p[1] < 150 && p[2] < 120;
}

TEST(SafeAreaE2E, TheMapKeepsClearOfTheNotchOnEitherSide) {
    const auto dir = std::filesystem::temp_directory_path() / ("orvale-safe-area-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "notch.script") << "mobile on\n"
                                           "orientation landscape-left\n"
                                           "safe-area 90 0 1190 800\n"
                                           "frames 20\n"
                                           "screenshot left.png\n"
                                           "orientation landscape-right\n"
                                           "safe-area 0 0 1190 800\n"
                                           "frames 5\n"
                                           "screenshot right.png\n";
    const std::string command = "cd '" + dir.string() + "' && LANG=C LC_ALL= '" + kBinary +
                                "' --headless --scene Tangram --size 1280x800 --data-dir data --script notch.script"
                                " 2>>log.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);

    // The back button sits 70 pixels in from the map's top-left corner (image rows run top down).
    const Engine::Texture left = Shot(dir / "left.png");
    EXPECT_TRUE(IsBackButton(left, 90 + 70, 70)) << "right of the notch";
    EXPECT_FALSE(IsBackButton(left, 70, 70)) << "nothing of the map under the notch";
    const Engine::Texture right = Shot(dir / "right.png");
    EXPECT_TRUE(IsBackButton(right, 70, 70)) << "the notch went to the other side, the map back to the edge";
    // The background still fills the notch's strip: the sky colour, not black.
    const auto sky = left.GetPixel32(20, 20);
    EXPECT_GT(sky[2], 150);
    std::filesystem::remove_all(dir);
}

} // namespace
