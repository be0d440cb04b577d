#pragma once
// Runtime permissions: whether the app holds one, and asking the user for it. The user's answer
// comes back later, the way a device delivers it: the app loses focus to the permission dialog
// and gains it again when the dialog closes. The host turns answered dialogs into that focus pair
// (Platform::DeliverPermissionAnswers).

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// The permission to write pictures into the shared gallery.
inline constexpr std::string_view kWriteExternalStoragePermission =
    "android.permission.WRITE_EXTERNAL_STORAGE";

/// Holds and requests runtime permissions, by their full names.
class PermissionService {
public:
    virtual ~PermissionService() = default;
    /// Whether the app holds the permission now.
    virtual bool HasPermission(std::string_view name) const = 0;
    /// Asks the user for the permission; returns at once. A permission already held shows no dialog.
    virtual void RequestPermission(std::string_view name) = 0;
    /// How many permission dialogs were answered since the last call; called by the host between frames.
    virtual int TakeAnsweredDialogs() = 0;
};

/// The desktop has no permission dialogs: the storage permission is held from the start, and a
/// request for any other is refused at once (and logged), without a dialog.
class DesktopPermissions final : public PermissionService {
public:
    bool HasPermission(std::string_view name) const override;
    void RequestPermission(std::string_view name) override;
    int TakeAnsweredDialogs() override { return 0; }
};

/// What the permission double answers to a request.
enum class PermissionAnswer {
    Grant,  ///< the user allows at once
    Refuse, ///< the user refuses at once
    Ask,    ///< the dialog stays open until the test or script calls Answer
};

/// Permissions held and answered as a test or a headless script says; nothing is held at first and
/// requests wait for an answer (Ask).
class TestPermissions final : public PermissionService {
public:
    bool HasPermission(std::string_view name) const override;
    void RequestPermission(std::string_view name) override;
    int TakeAnsweredDialogs() override;

    /// Gives or takes away a permission without any dialog.
    void SetHeld(std::string_view name, bool held);
    /// Sets how later requests are answered.
    void SetAnswer(PermissionAnswer answer) { answer_ = answer; }
    /// Answers every open dialog, granting or refusing its permission; false when none was open.
    bool Answer(bool grant);

    /// Every permission requested so far, in order, including those already held.
    const std::vector<std::string>& Requests() const { return requests_; }
    /// The permissions whose dialog is open.
    const std::vector<std::string>& OpenDialogs() const { return open_; }

private:
    std::set<std::string, std::less<>> held_;
    std::vector<std::string> requests_;
    std::vector<std::string> open_;
    PermissionAnswer answer_ = PermissionAnswer::Ask;
    int answered_ = 0;
};

} // namespace Engine
