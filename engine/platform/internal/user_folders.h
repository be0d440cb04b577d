#pragma once
// The user's folders on a desktop, after the XDG base-directory and user-directory conventions.
// Internal to the platform module; tests include it explicitly.

#include <filesystem>
#include <optional>
#include <string_view>

namespace Engine::PlatformInternal {

/// The user's home folder: $HOME when absolute, else the password database's entry; nothing when
/// neither tells.
std::optional<std::filesystem::path> HomeFolder();

/// Where applications keep their data: $XDG_DATA_HOME when absolute, else ~/.local/share.
std::optional<std::filesystem::path> DataHome();

/// The user's pictures folder: $XDG_PICTURES_DIR when absolute, else the one named in
/// ~/.config/user-dirs.dirs (or under $XDG_CONFIG_HOME), else ~/Pictures.
std::optional<std::filesystem::path> PicturesFolder();

/// The pictures folder named by the text of a user-dirs.dirs file, whose values are quoted and
/// either absolute or "$HOME/..."; nothing when the file names none or names the home itself.
std::optional<std::filesystem::path> ParseUserDirsPictures(std::string_view fileText,
                                                           const std::filesystem::path& home);

} // namespace Engine::PlatformInternal
