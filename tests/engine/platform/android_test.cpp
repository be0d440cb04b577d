/*
 * Drives the Android-style calls for volume, picture decoding and gallery storage against a
 * TestPlatform. The calls reach the platform's test services, so a test sets a state there and
 * reads it through the Android handles, or inserts a picture and looks for it in the gallery.
 * Pictures go through a replaceable decoder, installed before each test and removed after it.
 * Failures come back as null handles or empty results, and several tests also count the logged
 * errors.
 */
#include "engine/platform/android.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace Engine {
namespace {

// A decoder standing in for the render module's: "pictures" are "IMG" followed by width and height.
bool FakeDecoder(std::span<const std::uint8_t> encoded, Android::DecodedBitmap& out, std::string& error) {
    // The size is tested first because the header takes five bytes and is indexed below. Bytes
    // after the header are ignored.
    if (encoded.size() < 5 || encoded[0] != 'I' || encoded[1] != 'M' || encoded[2] != 'G') {
        error = "not a fake picture";
        return false;
    }
    out.width = encoded[3];
    out.height = encoded[4];
    // Four bytes per pixel, so the 2 by 3 picture fills 24. The factors are widened before
    // multiplying so that the product is formed in size_t.
    out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0x7F);
    return true;
}

// A decoder whose pixels do not match the size it claims.
bool LyingDecoder(std::span<const std::uint8_t>, Android::DecodedBitmap& out, std::string&) {
    // A picture of 100 by 100 needs 40000 bytes of RGBA, but only 16 are supplied.
    out.width = 100;
    out.height = 100;
    out.rgba.assign(16, 0);
    return true;
}

// The last two bytes of the picture mean nothing to FakeDecoder. They are there to show whether
// the encoded file is kept whole.
struct AndroidFixture : ::testing::Test {
    TestPlatform platform;
    const std::vector<std::uint8_t> picture = {'I', 'M', 'G', 2, 3, 0xAA, 0xBB};

    // The capture is emptied because the tests count messages, and earlier ones would be added to
    // the totals.
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
        Android::BitmapFactory::SetDecoder(&FakeDecoder);
    }
    // The decoder is set through a static call and would outlive the test if it were not removed.
    void TearDown() override { Android::BitmapFactory::SetDecoder(nullptr); }
};

TEST_F(AndroidFixture, TheMusicStreamVolumeIsReadThroughTheAudioService) {
    platform.mediaVolume.SetVolume(7);
    // The app's reading, step by step as it is written.
    Android::Context context = Android::currentActivity().getApplicationContext();
    // The service handle turns into the type it is assigned to, as the app's code expects.
    Android::AudioManager audioManager = context.getSystemService("audio");
    ASSERT_TRUE(static_cast<bool>(audioManager));
    // 3 is the value of Android's STREAM_MUSIC; the app passes the bare number, so both spellings
    // are covered.
    EXPECT_EQ(audioManager.getStreamVolume(3).value(), 7);
    EXPECT_EQ(audioManager.getStreamMaxVolume(Android::AudioManager::STREAM_MUSIC).value(), 15);

    // Handles follow the current services, so a cached one sees later changes.
    platform.mediaVolume.SetVolume(0);
    EXPECT_EQ(audioManager.getStreamVolume(3).value(), 0);
    // A failing service gives an empty result, which keeps it apart from a volume that really is
    // 0.
    platform.mediaVolume.SetFailing(true);
    EXPECT_FALSE(audioManager.getStreamVolume(3));
}

// A null handle can still be called and its calls fail without crashing. Exactly one error names
// the service, although the null handle is used again afterwards.
TEST_F(AndroidFixture, AnUnknownServiceIsNullAndFails) {
    Android::AudioManager manager = Android::getApplicationContext().getSystemService("vibrator");
    EXPECT_FALSE(static_cast<bool>(manager));
    EXPECT_FALSE(manager.getStreamVolume(3));
    EXPECT_FALSE(Android::AudioManager().getStreamMaxVolume(3));
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "vibrator"), 1);
}

TEST_F(AndroidFixture, DecodingKeepsTheFileBytes) {
    Android::Bitmap bitmap =
        Android::BitmapFactory::decodeByteArray(picture, 0, static_cast<int>(picture.size()));
    ASSERT_TRUE(static_cast<bool>(bitmap));
    EXPECT_EQ(bitmap.getWidth(), 2);
    EXPECT_EQ(bitmap.getHeight(), 3);
    EXPECT_EQ(bitmap.Pixels().size(), 24u);
    // begin() and end() come from two separate calls, so EncodedBytes must return views of the
    // same storage for this range to be valid.
    EXPECT_EQ(std::vector<std::uint8_t>(bitmap.EncodedBytes().begin(), bitmap.EncodedBytes().end()), picture);
}

TEST_F(AndroidFixture, DecodingFailsSoftly) {
    struct Case {
        const char* what;
        int offset;
        int length;
    };
    // The picture has 7 bytes, so offset 2 with length 6 would end at 8. The last row is a valid
    // range, but it starts at 'M', so the refusal comes from the decoder.
    const Case cases[] = {
        {"a negative offset", -1, 3},     {"a negative length", 0, -1},        {"a range past the end", 2, 6},
        {"an offset past the end", 8, 0}, {"bytes that are no picture", 1, 5},
    };
    for (const Case& c : cases) {
        Android::Bitmap bitmap = Android::BitmapFactory::decodeByteArray(picture, c.offset, c.length);
        EXPECT_FALSE(static_cast<bool>(bitmap)) << c.what;
        EXPECT_EQ(bitmap.getWidth(), 0) << c.what;
        EXPECT_TRUE(bitmap.Pixels().empty()) << c.what;
    }
    // One error per failed call. The count is taken here because the decoder changes below cause
    // further failures.
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "decodeByteArray"), static_cast<int>(std::size(cases)));

    // The decoder reports success, so the bitmap is refused because its pixels do not match its
    // size.
    Android::BitmapFactory::SetDecoder(&LyingDecoder);
    EXPECT_FALSE(static_cast<bool>(Android::BitmapFactory::decodeByteArray(picture)));
    Android::BitmapFactory::SetDecoder(nullptr);
    EXPECT_FALSE(static_cast<bool>(Android::BitmapFactory::decodeByteArray(picture)));
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "no picture decoder"), 1);
}

TEST_F(AndroidFixture, InsertImageStoresTheDecodedFileInTheGallery) {
    Android::ContentResolver resolver = Android::currentActivity().getContentResolver();
    Android::Bitmap bitmap = Android::BitmapFactory::decodeByteArray(picture);
    auto location =
        Android::MediaStore::Images::Media::insertImage(resolver, bitmap, "Orvale_Play_1700000000", "");
    ASSERT_TRUE(location) << location.error();
    ASSERT_EQ(platform.gallery.Pictures().size(), 1u);
    // The gallery receives the original encoded bytes, not a new encoding of the pixels.
    EXPECT_EQ(platform.gallery.Pictures()[0].jpegBytes, picture);
    EXPECT_EQ(platform.gallery.Pictures()[0].title, "Orvale_Play_1700000000");
    EXPECT_EQ(platform.gallery.Pictures()[0].description, "");

    // A null bitmap and a refusing gallery both give an error result, and neither leaves an entry
    // behind: the count below is still 1.
    EXPECT_FALSE(Android::MediaStore::Images::Media::insertImage(resolver, Android::Bitmap(), "Null", ""));
    platform.gallery.SetFailing(true);
    EXPECT_FALSE(Android::MediaStore::Images::Media::insertImage(resolver, bitmap, "Refused", ""));
    EXPECT_EQ(platform.gallery.Pictures().size(), 1u);
}

} // namespace
} // namespace Engine
