#include "engine/platform/app_info.h"

#include <chrono>

#include "engine/core/log.h"
#include "engine/platform/file_system.h"
#include "engine/platform/internal/user_folders.h"

namespace Engine {

DesktopAppInfo::DesktopAppInfo(std::string productName) : productName_(std::move(productName)) {}

void DesktopAppInfo::SetDataFolder(std::filesystem::path folder) {
    dataFolder_ = std::move(folder);
}

std::filesystem::path DesktopAppInfo::GetPersistentDataPath() const {
    std::filesystem::path folder = dataFolder_;
    if (folder.empty()) {
        // Without a home there is nowhere per-user to go; the working folder keeps the app usable.
        auto dataHome = PlatformInternal::DataHome();
        folder = dataHome ? *dataHome / productName_ : std::filesystem::path(productName_);
    }
    // Made on every call: cheap when it exists, and the user may delete it while the app runs.
    FileSystem::CreateFolders(folder);
    return folder;
}

std::int64_t DesktopAppInfo::GetEpochSeconds() const {
    using namespace std::chrono;
    return floor<seconds>(system_clock::now()).time_since_epoch().count();
}

} // namespace Engine
