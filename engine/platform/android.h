#pragma once
// The Android services the app calls, under their Android names, so that app code reads the way it
// would on a device: getApplicationContext(), getSystemService("audio"), getStreamVolume(3),
// getContentResolver(), BitmapFactory::decodeByteArray, MediaStore::Images::Media::insertImage and
// the runtime permissions. Each is a thin wrapper over the current platform services (Platform).
// The handles hold no state of their own, so they stay valid for the life of the app and follow
// whatever services are current at the call.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/permissions.h"
#include "engine/platform/result.h"

namespace Engine::Android {

namespace Manifest::permission {
/// The permission to write into the shared gallery.
inline constexpr std::string_view WRITE_EXTERNAL_STORAGE = kWriteExternalStoragePermission;
} // namespace Manifest::permission

namespace PackageManager {
/// checkSelfPermission's answer for a permission the app holds.
inline constexpr int PERMISSION_GRANTED = 0;
/// checkSelfPermission's answer for a permission the app does not hold.
inline constexpr int PERMISSION_DENIED = -1;
} // namespace PackageManager

/// The audio service; a default-made or unknown-service one is null and fails every call.
class AudioManager {
public:
    /// The music stream, the one the app plays through.
    static constexpr int STREAM_MUSIC = 3;

    /// The stream's volume index; 0 is silent.
    PlatformResult<int> getStreamVolume(int streamType) const;
    /// The stream's highest volume index.
    PlatformResult<int> getStreamMaxVolume(int streamType) const;
    /// False for the null service.
    explicit operator bool() const { return valid_; }

private:
    friend class Context;
    bool valid_ = false;
};

/// The gate to the device's shared media; insertImage writes through it.
class ContentResolver {};

/// An app context: the door to system services, content and permissions.
class Context {
public:
    /// The name of the audio service.
    static constexpr std::string_view AUDIO_SERVICE = "audio";

    /// The context of the whole app.
    Context getApplicationContext() const { return {}; }
    /// The system service of that name; only "audio" is offered, any other name gives a null service
    /// and logs an error.
    AudioManager getSystemService(std::string_view name) const;
    /// The content resolver of the app.
    ContentResolver getContentResolver() const { return {}; }
    /// PERMISSION_GRANTED when the app holds `permission`, else PERMISSION_DENIED.
    int checkSelfPermission(std::string_view permission) const;
};

/// The app's current activity: a context that can also ask the user for permissions.
class Activity : public Context {
public:
    /// Asks the user for the permissions; the answer arrives as a focus loss and gain.
    void requestPermissions(std::initializer_list<std::string_view> permissions, int requestCode = 0) const;
};

/// The activity the app runs in.
Activity currentActivity();
/// The app's context; the same as currentActivity().getApplicationContext().
Context getApplicationContext();

/// A decoded picture, shared by its copies; a default-made one is null.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, std::vector<std::uint8_t> rgba, std::vector<std::uint8_t> encoded);

    /// Width in pixels; 0 for the null bitmap.
    int getWidth() const;
    /// Height in pixels; 0 for the null bitmap.
    int getHeight() const;
    /// False for the null bitmap.
    explicit operator bool() const { return data_ != nullptr; }

    /// The pixels as 8-bit RGBA, rows from the top.
    std::span<const std::uint8_t> Pixels() const;
    /// The file bytes the bitmap was decoded from; the gallery stores these unchanged, so the picture's
    /// header block (its density) survives.
    std::span<const std::uint8_t> EncodedBytes() const;

private:
    struct Data {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
        std::vector<std::uint8_t> encoded;
    };
    std::shared_ptr<const Data> data_;
};

/// What a picture decoder gives back.
struct DecodedBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; ///< width × height × 4 bytes, rows from the top
};

/// Decodes picture file bytes into `out`; on failure returns false and says why in `error`.
using BitmapDecoder = bool (*)(std::span<const std::uint8_t> encoded, DecodedBitmap& out, std::string& error);

namespace BitmapFactory {
/// Decodes `length` bytes of `data` from `offset`; the null bitmap (and a logged error) when the range
/// is outside `data`, no decoder is installed or decoding fails.
Bitmap decodeByteArray(std::span<const std::uint8_t> data, int offset, int length);
/// Decodes all of `data`.
Bitmap decodeByteArray(std::span<const std::uint8_t> data);
/// Installs the decoder that decodeByteArray uses; the render module installs its image codecs at
/// start-up. nullptr removes it, and decoding then fails.
void SetDecoder(BitmapDecoder decoder);
} // namespace BitmapFactory

namespace MediaStore::Images::Media {
/// Adds `source` to the gallery under `title`; gives the new picture's location, or an error (logged)
/// when the bitmap is null or the gallery refuses.
PlatformResult<std::string> insertImage(const ContentResolver& resolver, const Bitmap& source,
                                        std::string_view title, std::string_view description);
} // namespace MediaStore::Images::Media

} // namespace Engine::Android
