#pragma once
// What the app knows about itself and its place on the device: its product name, the folder that
// keeps its data across restarts, and the wall-clock time.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

/// The product name the app shows and files its data under.
inline constexpr std::string_view kProductName = "Orvale Play";

/// Tells the product name, the persistent data folder and the time of day.
class AppInfoService {
public:
    virtual ~AppInfoService() = default;
    /// The product name, e.g. "Orvale Play".
    virtual std::string GetProductName() const = 0;
    /// The folder whose files survive restarts and updates; it exists once this has returned, unless
    /// making it failed (which is logged).
    virtual std::filesystem::path GetPersistentDataPath() const = 0;
    /// Whole seconds since 1970-01-01 00:00:00 UTC, the fraction dropped.
    /// NOTE: this is the only wall-clock reading in the engine; timing uses the frame clocks.
    virtual std::int64_t GetEpochSeconds() const = 0;
    /// True on a phone or tablet (touch first, a screen that turns, a safe area that can move).
    virtual bool IsMobilePlatform() const = 0;
};

/// The desktop's answers: data under $XDG_DATA_HOME/<product> (or ~/.local/share/<product>)
/// unless the host names another folder, and the system clock.
class DesktopAppInfo final : public AppInfoService {
public:
    explicit DesktopAppInfo(std::string productName = std::string(kProductName));

    /// Called by the host for its --data-dir option; an empty path returns to the default folder.
    void SetDataFolder(std::filesystem::path folder);

    std::string GetProductName() const override { return productName_; }
    std::filesystem::path GetPersistentDataPath() const override;
    std::int64_t GetEpochSeconds() const override;
    bool IsMobilePlatform() const override { return false; }

private:
    std::string productName_;
    std::filesystem::path dataFolder_;
};

/// Answers set by a test or a headless script; nothing is read from the machine and no folder is made.
class TestAppInfo final : public AppInfoService {
public:
    /// Sets the product name.
    void SetProductName(std::string name) { productName_ = std::move(name); }
    /// Sets the data folder that is reported.
    void SetPersistentDataPath(std::filesystem::path folder) { dataFolder_ = std::move(folder); }
    /// Sets the seconds that GetEpochSeconds reports.
    void SetEpochSeconds(std::int64_t seconds) { epochSeconds_ = seconds; }
    /// Sets what IsMobilePlatform answers (false at first, like the desktop).
    void SetMobilePlatform(bool mobile) { mobile_ = mobile; }

    std::string GetProductName() const override { return productName_; }
    std::filesystem::path GetPersistentDataPath() const override { return dataFolder_; }
    std::int64_t GetEpochSeconds() const override { return epochSeconds_; }
    bool IsMobilePlatform() const override { return mobile_; }

private:
    bool mobile_ = false;
    std::string productName_{kProductName};
    std::filesystem::path dataFolder_{"test-data"};
    std::int64_t epochSeconds_ = 1700000000;
};

} // namespace Engine
