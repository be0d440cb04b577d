/*
 * Finds the user's home, data and pictures folders by asking several sources in turn: first an
 * environment variable, then the password database or a settings file, then a usual place under
 * the home. A source that gives no absolute path is passed over for the next one. The data and
 * pictures lookups rest on the home lookup, so without a home they succeed only through their own
 * variable. Paths are only worked out here, without checking that the folders exist.
 */
#include "engine/platform/internal/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Engine::PlatformInternal {
namespace {

// Unset, empty and relative values all count as missing, which lets callers fall through to their
// next source.
std::optional<std::filesystem::path> AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return std::nullopt;
    return std::filesystem::path(value);
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<std::filesystem::path> HomeFolder() {
    if (auto home = AbsoluteFromEnvironment("HOME"))
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; the buffer then gets 16384 bytes.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry makes getpwuid_r return 0 with `found` null, so both have to be
    // tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/')
        return std::nullopt;
    // `pw_dir` points into `buffer`, so the path must copy it before the function returns.
    return std::filesystem::path(found->pw_dir);
}

std::optional<std::filesystem::path> DataHome() {
    if (auto dataHome = AbsoluteFromEnvironment("XDG_DATA_HOME"))
        return dataHome;
    auto home = HomeFolder();
    if (!home)
        return std::nullopt;
    return *home / ".local" / "share";
}

std::optional<std::filesystem::path> PicturesFolder() {
    if (auto pictures = AbsoluteFromEnvironment("XDG_PICTURES_DIR"))
        return pictures;
    auto home = HomeFolder();
    if (!home)
        return std::nullopt;
    auto configHome = AbsoluteFromEnvironment("XDG_CONFIG_HOME").value_or(*home / ".config");
    std::ifstream file(configHome / "user-dirs.dirs");
    if (file) {
        std::stringstream text;
        text << file.rdbuf();
        if (auto named = ParseUserDirsPictures(text.str(), *home))
            return named;
    }
    return *home / "Pictures";
}

std::optional<std::filesystem::path> ParseUserDirsPictures(std::string_view fileText,
                                                           const std::filesystem::path& home) {
    std::optional<std::filesystem::path> result;
    while (!fileText.empty()) {
        size_t end = fileText.find('\n');
        std::string_view line = Trim(fileText.substr(0, end));
        // The rest of the text is taken before the line is judged, so every `continue` below still
        // moves forward.
        fileText = end == std::string_view::npos ? std::string_view() : fileText.substr(end + 1);

        constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
        if (!line.starts_with(kKey))
            continue;
        std::string_view value = line.substr(kKey.size());
        // A lone quote is both the first and the last character; the size test keeps it from
        // reaching `size() - 2`.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        // The format allows only these two forms; anything else (other variables, relative paths)
        // is not something we can resolve safely.
        std::filesystem::path path;
        // With the home /home/user, "$HOME/Photos" gives /home/user/Photos. A bare "$HOME/" gives
        // the home with a trailing slash, which is why the result is compared with both spellings
        // of the home.
        if (value.starts_with("$HOME/"))
            path = home / std::string(value.substr(6));
        else if (value.starts_with("/"))
            path = std::string(value);
        else
            continue;
        // A later line overrides an earlier one, like a shell reading the file would.
        if (path.lexically_normal() == home.lexically_normal() ||
            path.lexically_normal() == (home / "").lexically_normal())
            result.reset();
        else
            result = path;
    }
    return result;
}

} // namespace Engine::PlatformInternal
