/*
 * Keeps the current set of platform services in one slot and fills gaps in it with desktop
 * implementations. The slot starts empty and gets a desktop set on first access, unless the host
 * has set one before. A test platform moves the existing set aside, installs its doubles and puts
 * the old set back when destroyed. Closed permission dialogs reach the app as focus changes sent
 * through whichever set is current.
 */
#include "engine/platform/platform.h"

namespace Engine {
namespace {

void FillWithDesktop(PlatformServices& services) {
    // Desktop parts are made only for the entries missing, so a host that brings its own display
    // does not pay for a second one.
    if (!services.language)
        services.language = std::make_shared<DesktopLanguage>();
    if (!services.display)
        services.display = std::make_shared<DesktopDisplay>();
    if (!services.appInfo)
        services.appInfo = std::make_shared<DesktopAppInfo>();
    if (!services.focus)
        services.focus = std::make_shared<FocusEvents>();
    if (!services.permissions)
        services.permissions = std::make_shared<DesktopPermissions>();
    // Needs the product name, so the app information must be filled in before this entry.
    if (!services.gallery)
        services.gallery = std::make_shared<DesktopGallery>(services.appInfo->GetProductName());
    if (!services.mediaVolume)
        services.mediaVolume = std::make_shared<DesktopMediaVolume>();
    if (!services.headset)
        services.headset = std::make_shared<DesktopHeadset>();
    if (!services.downloads)
        services.downloads = std::make_shared<DesktopDownloads>();
}

} // namespace

PlatformServices PlatformServices::Desktop(std::filesystem::path dataFolder) {
    PlatformServices services;
    // Held by its concrete type to set the data folder, then stored before the filling step, which
    // leaves an existing entry alone.
    auto appInfo = std::make_shared<DesktopAppInfo>();
    appInfo->SetDataFolder(std::move(dataFolder));
    services.appInfo = appInfo;
    FillWithDesktop(services);
    return services;
}

// A function-local static is built on first use, so the slot is ready even when other static
// objects ask for it during start-up.
std::unique_ptr<PlatformServices>& Platform::Slot() {
    static std::unique_ptr<PlatformServices> current;
    return current;
}

const PlatformServices& Platform::Current() {
    auto& slot = Slot();
    if (!slot)
        slot = std::make_unique<PlatformServices>(PlatformServices::Desktop());
    return *slot;
}

void Platform::SetCurrent(PlatformServices services) {
    FillWithDesktop(services);
    Slot() = std::make_unique<PlatformServices>(std::move(services));
}

void Platform::DeliverPermissionAnswers() {
    // The count is taken once and reset by the call, so dialogs answered while the focus handlers
    // run wait for the next delivery. Two answers send loss, gain, loss, gain.
    for (int answered = Permissions().TakeAnsweredDialogs(); answered > 0; --answered) {
        Focus().ReportFocus(false);
        Focus().ReportFocus(true);
    }
}

// Keeps the concrete test types, which the public references need, while the installed set sees
// the same objects through their service interfaces.
struct TestPlatform::Doubles {
    std::shared_ptr<TestLanguage> language = std::make_shared<TestLanguage>();
    std::shared_ptr<TestDisplay> display = std::make_shared<TestDisplay>();
    std::shared_ptr<TestAppInfo> appInfo = std::make_shared<TestAppInfo>();
    std::shared_ptr<FocusEvents> focus = std::make_shared<FocusEvents>();
    std::shared_ptr<TestPermissions> permissions = std::make_shared<TestPermissions>();
    std::shared_ptr<TestGallery> gallery = std::make_shared<TestGallery>();
    std::shared_ptr<TestMediaVolume> mediaVolume = std::make_shared<TestMediaVolume>();
    std::shared_ptr<TestHeadset> headset = std::make_shared<TestHeadset>();
    std::shared_ptr<TestDownloads> downloads = std::make_shared<TestDownloads>();
};

TestPlatform::TestPlatform() : TestPlatform(std::make_unique<Doubles>()) {}

// Members are initialized in declaration order: the references bind while `doubles` still owns the
// objects, and only then does it move into `doubles_`. The objects stay where they are on the
// heap, so the references remain valid.
TestPlatform::TestPlatform(std::unique_ptr<Doubles> doubles)
    : language(*doubles->language), display(*doubles->display), appInfo(*doubles->appInfo),
      focus(*doubles->focus), permissions(*doubles->permissions), gallery(*doubles->gallery),
      mediaVolume(*doubles->mediaVolume), headset(*doubles->headset), downloads(*doubles->downloads),
      doubles_(std::move(doubles)), previous_(std::move(Platform::Slot())) {
    // The values are matched by position, so their order must follow the fields of
    // PlatformServices.
    Platform::Slot() = std::make_unique<PlatformServices>(PlatformServices{
        doubles_->language, doubles_->display, doubles_->appInfo, doubles_->focus, doubles_->permissions,
        doubles_->gallery, doubles_->mediaVolume, doubles_->headset, doubles_->downloads});
}

TestPlatform::~TestPlatform() {
    // When no set existed before, this empties the slot and the next access makes a new desktop
    // set. Nested test platforms must end in reverse order of creation, or an older set would be
    // put back too early.
    Platform::Slot() = std::move(previous_);
}

} // namespace Engine
