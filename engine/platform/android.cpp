/*
 * Forwards Android-style calls to the current platform services and turns encoded picture bytes
 * into shared bitmaps. Volume, permission and gallery calls look up their service through Platform
 * at the moment of the call, so nothing here caches one. Decoding goes through a function pointer
 * shared by the whole process, which SetDecoder has to fill before decodeByteArray can succeed. A
 * decoded Bitmap keeps both its pixels and its source bytes, and insertImage later hands on the
 * latter.
 */
#include "engine/platform/android.h"

#include <atomic>

#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace Engine::Android {
namespace {

std::atomic<BitmapDecoder> installedDecoder{nullptr};

// Logs and builds the error in one step, so a method with a PlatformResult can return it directly.
// Callers that answer with a null handle or bitmap use it just for the log and drop the value.
PlatformError Fail(std::string message) {
    message.insert(0, "[Platform] [Android] ");
    Log::Error(message);
    return {std::move(message)};
}

} // namespace

PlatformResult<int> AudioManager::getStreamVolume(int streamType) const {
    if (!valid_)
        return Fail("getStreamVolume on a null audio service");
    return Platform::MediaVolume().GetStreamVolume(streamType);
}

PlatformResult<int> AudioManager::getStreamMaxVolume(int streamType) const {
    if (!valid_)
        return Fail("getStreamMaxVolume on a null audio service");
    return Platform::MediaVolume().GetStreamMaxVolume(streamType);
}

AudioManager Context::getSystemService(std::string_view name) const {
    AudioManager manager;
    if (name == AUDIO_SERVICE)
        manager.valid_ = true;
    else
        Fail("No system service named '" + std::string(name) + "'");
    return manager;
}

int Context::checkSelfPermission(std::string_view permission) const {
    return Platform::Permissions().HasPermission(permission) ? PackageManager::PERMISSION_GRANTED
                                                             : PackageManager::PERMISSION_DENIED;
}

// Sends one request per permission in list order; the request code is ignored, and an empty list
// asks for nothing.
void Activity::requestPermissions(std::initializer_list<std::string_view> permissions, int) const {
    for (std::string_view permission : permissions)
        Platform::Permissions().RequestPermission(permission);
}

Activity currentActivity() {
    return {};
}

Context getApplicationContext() {
    return currentActivity().getApplicationContext();
}

Bitmap::Bitmap(int width, int height, std::vector<std::uint8_t> rgba, std::vector<std::uint8_t> encoded)
    : data_(std::make_shared<const Data>(Data{width, height, std::move(rgba), std::move(encoded)})) {}

int Bitmap::getWidth() const {
    return data_ ? data_->width : 0;
}

int Bitmap::getHeight() const {
    return data_ ? data_->height : 0;
}

// The span borrows from the shared data, so it is valid only while some copy of this bitmap is
// alive.
std::span<const std::uint8_t> Bitmap::Pixels() const {
    return data_ ? std::span<const std::uint8_t>(data_->rgba) : std::span<const std::uint8_t>();
}

std::span<const std::uint8_t> Bitmap::EncodedBytes() const {
    return data_ ? std::span<const std::uint8_t>(data_->encoded) : std::span<const std::uint8_t>();
}

Bitmap BitmapFactory::decodeByteArray(std::span<const std::uint8_t> data, int offset, int length) {
    // Negatives are ruled out first, since the casts would turn them into huge sizes. Checking
    // offset before subtracting keeps the remainder from wrapping: with 10 bytes and offset 4,
    // length 6 passes and 7 fails. Offset 10 with length 0 passes as an empty range.
    if (offset < 0 || length < 0 || static_cast<size_t>(offset) > data.size() ||
        static_cast<size_t>(length) > data.size() - static_cast<size_t>(offset)) {
        Fail("decodeByteArray: bytes " + std::to_string(offset) + " + " + std::to_string(length) +
             " lie outside an array of " + std::to_string(data.size()));
        return {};
    }
    std::span<const std::uint8_t> encoded =
        data.subspan(static_cast<size_t>(offset), static_cast<size_t>(length));
    // Loaded once, so the null check and the call use the same decoder even if SetDecoder runs in
    // between.
    BitmapDecoder decoder = installedDecoder.load();
    if (!decoder) {
        Fail("decodeByteArray: no picture decoder is installed");
        return {};
    }
    DecodedBitmap decoded;
    std::string error;
    if (!decoder(encoded, decoded, error)) {
        Fail("decodeByteArray: " + (error.empty() ? std::string("the bytes are not a picture") : error));
        return {};
    }
    // A decoder that lies about its size would make every later reader overrun the pixels.
    if (decoded.width <= 0 || decoded.height <= 0 ||
        decoded.rgba.size() != static_cast<size_t>(decoded.width) * static_cast<size_t>(decoded.height) * 4) {
        Fail("decodeByteArray: the decoder gave pixels that do not match its size");
        return {};
    }
    // The pixels are moved, but the encoded bytes are copied because the span only views the
    // caller's array.
    return Bitmap(decoded.width, decoded.height, std::move(decoded.rgba), {encoded.begin(), encoded.end()});
}

Bitmap BitmapFactory::decodeByteArray(std::span<const std::uint8_t> data) {
    // Beyond this limit the size would not fit the int length of the other overload.
    if (data.size() > static_cast<size_t>(INT32_MAX)) {
        Fail("decodeByteArray: array too large");
        return {};
    }
    return decodeByteArray(data, 0, static_cast<int>(data.size()));
}

void BitmapFactory::SetDecoder(BitmapDecoder decoder) {
    installedDecoder.store(decoder);
}

PlatformResult<std::string> MediaStore::Images::Media::insertImage(const ContentResolver&,
                                                                   const Bitmap& source,
                                                                   std::string_view title,
                                                                   std::string_view description) {
    if (!source)
        return Fail("insertImage: no bitmap to insert");
    return Platform::Gallery().InsertImage(source.EncodedBytes(), title, description);
}

} // namespace Engine::Android
