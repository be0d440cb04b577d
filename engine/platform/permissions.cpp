/*
 * Answers permission questions in two ways: the desktop version from one fixed name, the test
 * version from a set that requests and scripts change. In the test version a request is answered
 * at once or left open until Answer is called, and each answered dialog is counted until the host
 * collects the count.
 */
#include "engine/platform/permissions.h"

#include "engine/core/log.h"

namespace Engine {

bool DesktopPermissions::HasPermission(std::string_view name) const {
    return name == kWriteExternalStoragePermission;
}

void DesktopPermissions::RequestPermission(std::string_view name) {
    if (HasPermission(name))
        return;
    Log::Warning("[Platform] The desktop cannot grant the permission '" + std::string(name) + "'");
}

bool TestPermissions::HasPermission(std::string_view name) const {
    return held_.contains(name);
}

void TestPermissions::RequestPermission(std::string_view name) {
    // Recorded before the held check, so requests that show no dialog appear in the list too.
    requests_.emplace_back(name);
    if (HasPermission(name))
        return;
    switch (answer_) {
    case PermissionAnswer::Grant:
        held_.emplace(name);
        ++answered_;
        break;
    case PermissionAnswer::Refuse:
        ++answered_;
        break;
    case PermissionAnswer::Ask:
        // Not counted as answered yet; the same name requested twice opens two dialogs, and Answer
        // counts both.
        open_.emplace_back(name);
        break;
    }
}

int TestPermissions::TakeAnsweredDialogs() {
    int answered = answered_;
    // Reset on reading, so each answer is handed out once.
    answered_ = 0;
    return answered;
}

void TestPermissions::SetHeld(std::string_view name, bool held) {
    if (held)
        held_.emplace(name);
    else if (auto found = held_.find(name); found != held_.end())
        held_.erase(found);
}

bool TestPermissions::Answer(bool grant) {
    if (open_.empty())
        return false;
    for (const std::string& name : open_) {
        if (grant)
            held_.insert(name);
        ++answered_;
    }
    open_.clear();
    return true;
}

} // namespace Engine
