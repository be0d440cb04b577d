// Pictures drawn once are kept for later starts: a second start of the tangram scene on the same
// cache folder shows the same picture without opening the SVG library.

#include "e2e_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A log that cannot be opened reads as an empty string; RunApp's redirection creates the file on
// each run.
std::string Log(const std::filesystem::path& dir) {
    std::ifstream in(dir / "log.txt");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RasterCacheE2E, ASecondStartReadsItsPicturesBackWithoutTheSvgLibrary) {
    if (!std::filesystem::exists(E2E::kBinary))
        GTEST_SKIP() << "orvale-play is not built";
    const auto dir = E2E::FreshFolder("orvale-raster-cache");
    // Both starts share this cache folder but get their own data folder, so only the cache carries
    // over between them.
    const std::string run = "--cache-dir cache --scene Tangram --frames 4 --size 1280x800 ";
    const std::string opened = "opened to draw SVG pictures";

    ASSERT_TRUE(E2E::RunApp(dir, run + "--data-dir first --screenshot first.png")) << "see " << (dir / "log.txt");
    // Finding the message here gives its absence after the second start a meaning.
    EXPECT_NE(Log(dir).find(opened), std::string::npos) << "the first start draws its pictures";
    ASSERT_TRUE(std::filesystem::is_directory(dir / "cache" / "rasters"));

    // RunApp appends to the log, so the first start's message would otherwise still be found
    // below.
    std::filesystem::remove(dir / "log.txt");
    ASSERT_TRUE(E2E::RunApp(dir, run + "--data-dir second --screenshot second.png")) << "see " << (dir / "log.txt");
    EXPECT_EQ(Log(dir).find(opened), std::string::npos) << "every picture came from the cache:\n" << Log(dir);
    EXPECT_EQ(Log(dir).find("warning"), std::string::npos) << Log(dir);

    const Engine::Texture first = E2E::Shot(dir / "first.png"), second = E2E::Shot(dir / "second.png");
    // Shot gives a 1 × 1 picture for an unreadable file, so the width is settled before pixels are
    // compared.
    ASSERT_EQ(first.width(), 1280);
    EXPECT_EQ(first.pixels(), second.pixels()) << "the kept pictures are the ones drawn";
    std::filesystem::remove_all(dir);
}

} // namespace
