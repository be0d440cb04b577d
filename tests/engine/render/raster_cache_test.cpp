// SVG rasters kept on disk between runs: a kept raster reads back the very pixels drawn, another
// document or size is drawn afresh, a damaged or foreign file is ignored with a warning and made
// again, the folder stays within its bound, and without the SVG library an SVG fails cleanly.

#include "engine/render/sprite.h"

#include "engine/render/internal/raster_cache.h"
#include "engine/render/internal/vector_document.h"
#include "engine/render/internal/vector_library_state.h"
#include "render_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
namespace {

// A view of the text's own bytes, with no copy, so the text must outlive the span. The pictures
// passed here are constants that last for the whole run.
std::span<const uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A soft-edged circle on a gradient: anti-aliased edges and partial alpha, where a careless copy
// of premultiplied pixels would show.
constexpr std::string_view kBadge = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40">
  <defs><linearGradient id="g"><stop offset="0" stop-color="#f80" stop-opacity="0.3"/>
  <stop offset="1" stop-color="#08f"/></linearGradient></defs>
  <rect width="60" height="40" rx="9" fill="url(#g)"/><circle cx="30" cy="20" r="13" fill="#fff" fill-opacity="0.6"/></svg>)svg";
// The same 60 × 40 size as the badge above, so a test that swaps the two changes the document's
// content and nothing about its measurements.
constexpr std::string_view kOtherBadge = R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40">
  <rect width="60" height="40" rx="9" fill="#3a7"/></svg>)";

// Gives each test an empty cache folder of its own. The folder is a setting shared by all sprites,
// not a property of one, so whatever changes it has to put it back.
class RasterCacheTest : public RenderTest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // The process id keeps test programs running side by side out of each other's folder. An
        // id can come round again, so leftovers are removed before the cache is pointed here.
        folder = std::filesystem::temp_directory_path() / ("orvale-raster-cache-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        Sprite::SetRasterCacheFolder(folder);
    }
    void TearDown() override {
        // The cache is turned off before its folder is deleted, so nothing is written there in
        // between.
        Sprite::SetRasterCacheFolder({});
        std::filesystem::remove_all(folder);
        RenderFixture::TearDown();
    }

    // A failed load is reported here and gives null. Tests that go on to use the sprite unchecked
    // rely on the load having succeeded.
    static std::shared_ptr<Sprite> Load(std::string_view svg) {
        auto sprite = Sprite::FromSvg(Bytes(svg));
        EXPECT_TRUE(sprite.ok()) << sprite.error();
        return sprite.ok() ? *sprite : nullptr;
    }
    /// True when the sprite's document has been parsed (it was not all read from the cache).
    static bool Parsed(const Sprite& s) { return s.vectorDocument()->handle != nullptr; }
    // The extension includes its dot. Files come in no particular order, so take one by index only
    // when it is known to be alone. The folder must exist, or the iterator throws.
    std::vector<std::filesystem::path> Files(std::string_view extension) const {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() == extension)
                out.push_back(e.path());
        return out;
    }
    static std::vector<uint8_t> Pixels(const Texture& t) { return t.pixels(); }
    /// The raster drawn with no cache at all.
    static std::vector<uint8_t> Fresh(std::string_view svg, int w, int h) {
        // The cache setting is shared, so the folder is remembered and handed back after drawing.
        // Only the folder is passed back, not a bound the test may have chosen.
        const std::filesystem::path kept = Detail::RasterCache::Shared().folder();
        Sprite::SetRasterCacheFolder({});
        auto pixels = Pixels(*Load(svg)->RasterAt(w, h));
        Sprite::SetRasterCacheFolder(kept);
        return pixels;
    }

    std::filesystem::path folder;
};

TEST_F(RasterCacheTest, AKeptRasterReadsBackTheSamePixelsWithoutParsingTheDocument) {
    const auto fresh = Fresh(kBadge, 90, 60);
    auto first = Load(kBadge);
    ASSERT_TRUE(first);
    EXPECT_TRUE(Parsed(*first)) << "nothing kept yet: the document is parsed for its own size";
    EXPECT_EQ(Pixels(*first->RasterAt(90, 60)), fresh) << "the raster drawn on a miss";
    EXPECT_EQ(Files(".argb").size(), 1u);
    EXPECT_EQ(Files(".size").size(), 1u);

    auto second = Load(kBadge);
    ASSERT_TRUE(second);
    EXPECT_FALSE(Parsed(*second)) << "the own size came from the cache";
    EXPECT_EQ(second->PixelSize(), (Vec2{60, 40}));
    EXPECT_EQ(Pixels(*second->RasterAt(90, 60)), fresh) << "byte for byte what was drawn";
    // Asked again after the raster: loading needed only the own size, and a raster missing from
    // the cache would have had the document parsed at this point.
    EXPECT_FALSE(Parsed(*second)) << "the raster came from the cache";
    EXPECT_EQ(Log::CountContaining(LogLevel::Warning, ""), 0);
}

TEST_F(RasterCacheTest, AnotherDocumentOrAnotherSizeIsDrawnAfresh) {
    // Keeps one entry for the cases to miss. The sprite is gone after this line, but its files
    // stay in the folder.
    Load(kBadge)->RasterAt(90, 60);
    struct Case {
        const char* what;
        std::string_view svg;
        int w, h;
    };
    const Case cases[] = {
        {"the same document at another width", kBadge, 91, 60},
        {"the same document at another height", kBadge, 90, 61},
        {"a changed document at the kept size", kOtherBadge, 90, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sprite = Load(c.svg);
        ASSERT_TRUE(sprite);
        EXPECT_EQ(Pixels(*sprite->RasterAt(c.w, c.h)), Fresh(c.svg, c.w, c.h));
        EXPECT_TRUE(Parsed(*sprite)) << "a miss draws the document";
    }
    // One entry from the first drawing and one from each of the three cases. The comparison
    // rasters add none, being drawn with the cache off.
    EXPECT_EQ(Files(".argb").size(), 4u) << "each size and document is an entry of its own";
}

// Only the .argb file is spoilt. The .size file stays good, so the later load still gets its own
// size from the cache and it is the refused raster that makes the document be parsed.
TEST_F(RasterCacheTest, ADamagedOrForeignFileIsIgnoredWithAWarningAndMadeAgain) {
    const auto fresh = Fresh(kBadge, 90, 60);
    struct Case {
        const char* what;
        void (*spoil)(const std::filesystem::path&);
        // Part of the expected message. It differs from case to case, so each one shows that its
        // own check refused the file.
        const char* warning;
    };
    const Case cases[] = {
        {"a flipped pixel byte",
         [](const std::filesystem::path& f) {
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             // Rows of 90 pixels at 4 bytes each, 30 rows down, is 10,800 bytes, so the byte
             // changed lies about halfway down the 60 rows. The file keeps its length, so a length
             // check alone would not notice.
             io.seekp(88 + 4 * 90 * 30 + 17);
             io.put('\x5A');
         },
         "is damaged"},
        {"cut short",
         [](const std::filesystem::path& f) { std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2); },
         "of the wrong length"},
        {"another program's file",
         [](const std::filesystem::path& f) {
             // 406 bytes in all, so the file is refused for what it holds and not for being too
             // short.
             std::ofstream(f, std::ios::binary) << "GIF89a" << std::string(400, '\x7F');
         },
         "not a raster cache file"},
        {"an empty file", [](const std::filesystem::path& f) { std::ofstream(f, std::ios::binary | std::ios::trunc); },
         "shorter than its header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the folder itself too, so the drawing that follows must make it again. Each case
        // then starts with a single raster file to spoil.
        std::filesystem::remove_all(folder);
        Load(kBadge)->RasterAt(90, 60);
        ASSERT_EQ(Files(".argb").size(), 1u);
        c.spoil(Files(".argb")[0]);

        Log::ClearCapture();
        auto sprite = Load(kBadge);
        EXPECT_EQ(Pixels(*sprite->RasterAt(90, 60)), fresh) << "the picture is drawn again";
        EXPECT_TRUE(Parsed(*sprite));
        EXPECT_EQ(Log::CountContaining(LogLevel::Warning, c.warning), 1);
        EXPECT_EQ(Errors(), 0) << "a spoilt cache is no error of the picture";

        // Drops the warning just counted, so that the second load is judged by its own messages.
        Log::ClearCapture();
        auto again = Load(kBadge);
        EXPECT_EQ(Pixels(*again->RasterAt(90, 60)), fresh);
        EXPECT_FALSE(Parsed(*again)) << "the entry was made again and now reads back";
        EXPECT_EQ(Log::CountContaining(LogLevel::Warning, ""), 0);
    }
}

TEST_F(RasterCacheTest, TheFolderStaysWithinItsBoundAndKeepsWhatWasUsedLast) {
    // Each 100 × 100 raster takes 40 KB; the bound holds three of them.
    Sprite::SetRasterCacheFolder(folder, 3 * 40'100);
    auto sprite = Load(kBadge);
    // The heights run from 100 to 107, so the pixels alone come to 331,200 bytes against a bound
    // of 120,300, and older entries have to go.
    for (int i = 0; i < 8; ++i)
        sprite->RasterAt(100, 100 + i);
    EXPECT_LE(Detail::RasterCache::Shared().BytesOnDisk(), 3u * 40'100);
    // The last pass, with i at 7, drew 100 × 107. This also pins down the form of the file name,
    // which the check for a missing file below depends on: with a wrong name that one would pass
    // for no reason.
    EXPECT_TRUE(std::filesystem::exists(Detail::RasterCache::Shared().folder() /
                                        (sprite->vectorDocument()->key.Hex() + "-100x107.argb")))
        << "the newest entry stays";

    Sprite::SetRasterCacheFolder(folder, 1000);
    // 300 × 300 pixels at 4 bytes each is 360,000 bytes, far over the bound of 1000.
    Load(kOtherBadge)->RasterAt(300, 300);
    EXPECT_FALSE(std::filesystem::exists(folder / (Detail::KeyOf(Bytes(kOtherBadge)).Hex() + "-300x300.argb")))
        << "a raster larger than the whole bound is not kept";
}

// The child process reports through its exit code, 0 only if the load failed with the expected
// message and the library stayed closed. The outcome it prints must also name the library that was
// not found.
TEST(RasterCacheDeathTest, WithoutTheSvgLibraryAnSvgFailsWithAClearError) {
    // This style runs the test program anew for the child. A plain fork would inherit a library
    // that an earlier test in this process had opened.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process, where the library has not been opened yet.
    EXPECT_EXIT(
        {
            Detail::SetVectorLibraryNamesForTesting({"liborvale-no-such-svg-library.so.9"});
            Sprite::SetRasterCacheFolder({});
            auto sprite = Sprite::FromSvg(Bytes(kBadge));
            const bool clear = !sprite.ok() && sprite.error().find("SVG pictures cannot be drawn") != std::string::npos &&
                               !Detail::VectorLibraryIsOpen();
            std::fprintf(stderr, "outcome: %s\n", sprite.ok() ? "loaded" : sprite.error().c_str());
            std::exit(clear ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "outcome: Sprite: SVG pictures cannot be drawn: .*liborvale-no-such-svg-library");
}

} // namespace
} // namespace Engine
