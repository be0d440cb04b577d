#pragma once
// The one access point to the platform services: the set in use now, which the host chooses at
// start-up (the desktop implementations unless told otherwise) and tests replace with doubles.
// Main thread only.

#include <filesystem>
#include <memory>

#include "engine/platform/app_info.h"
#include "engine/platform/display.h"
#include "engine/platform/focus.h"
#include "engine/platform/gallery.h"
#include "engine/platform/headset.h"
#include "engine/platform/media_volume.h"
#include "engine/platform/permissions.h"
#include "engine/platform/system_language.h"
#include "engine/platform/web_download.h"

namespace Engine {

/// A full set of platform services.
struct PlatformServices {
    std::shared_ptr<LanguageService> language;
    std::shared_ptr<DisplayService> display;
    std::shared_ptr<AppInfoService> appInfo;
    std::shared_ptr<FocusEvents> focus;
    std::shared_ptr<PermissionService> permissions;
    std::shared_ptr<GalleryService> gallery;
    std::shared_ptr<MediaVolumeService> mediaVolume;
    std::shared_ptr<HeadsetService> headset;
    std::shared_ptr<DownloadService> downloads;

    /// The desktop implementations; `dataFolder` replaces the default data folder when not empty.
    static PlatformServices Desktop(std::filesystem::path dataFolder = {});
};

/// The services in use now.
class Platform {
public:
    /// The current set; the desktop set is made on first use when none was set.
    static const PlatformServices& Current();
    /// Makes `services` current; entries left empty are filled with desktop implementations.
    /// NOTE: references taken from the previous set must not be used after this.
    static void SetCurrent(PlatformServices services);

    /// The current system-language service.
    static LanguageService& Language() { return *Current().language; }
    /// The current display.
    static DisplayService& Display() { return *Current().display; }
    /// The current app information.
    static AppInfoService& AppInfo() { return *Current().appInfo; }
    /// The current focus events.
    static FocusEvents& Focus() { return *Current().focus; }
    /// The current permissions.
    static PermissionService& Permissions() { return *Current().permissions; }
    /// The current gallery.
    static GalleryService& Gallery() { return *Current().gallery; }
    /// The current media volume.
    static MediaVolumeService& MediaVolume() { return *Current().mediaVolume; }
    /// The current headset detection.
    static HeadsetService& Headset() { return *Current().headset; }
    /// The current downloads.
    static DownloadService& Downloads() { return *Current().downloads; }

    /// Delivers finished downloads; the frame loop calls it once a frame.
    static void PollDownloads() { Downloads().PollDownloads(); }
    /// Turns every permission dialog answered since the last call into a focus loss followed by a
    /// focus gain, the way a device reports the dialog closing; the host calls it between frames.
    static void DeliverPermissionAnswers();

private:
    friend class TestPlatform;
    static std::unique_ptr<PlatformServices>& Slot();
};

/// Test doubles of every service, installed as the current set while this lives; the previous set
/// comes back when it goes away. Tests and headless scripts set the doubles through the members.
class TestPlatform {
public:
    TestPlatform();
    ~TestPlatform();
    TestPlatform(const TestPlatform&) = delete;
    TestPlatform& operator=(const TestPlatform&) = delete;

    TestLanguage& language;
    TestDisplay& display;
    TestAppInfo& appInfo;
    FocusEvents& focus;
    TestPermissions& permissions;
    TestGallery& gallery;
    TestMediaVolume& mediaVolume;
    TestHeadset& headset;
    TestDownloads& downloads;

private:
    struct Doubles;
    TestPlatform(std::unique_ptr<Doubles> doubles);
    std::unique_ptr<Doubles> doubles_;
    std::unique_ptr<PlatformServices> previous_;
};

} // namespace Engine
