#pragma once
// Scene and template files: loading, validation and the hooks that let the runtime open scenes
// by name and Resources load templates by path.
//
// A scene file `scenes/<name>.json` holds {"name": "<name>", "objects": [<object>, …]}; a
// template file `Resources/<path>.json` holds {"object": <object>}. An object is
//   {"name": "…", "active": true,
//    "transform": {"position": [x, y, z], "rotation": [ex, ey, ez] (Euler degrees), "scale": [x, y, z]},
//    "components": [{"type": "Full.Dotted.Name", "enabled": true, "fields": {…}}, …],
//    "children": [<object>, …]}
// with every key but "name" optional. Field values are read by the field traits of engine/core;
// references are paths from the file's roots ("Canvas/Map/Robot", "Canvas/Map/Robot#Tweens.TweenPosition",
// "Canvas/Map/Robot#Tweens.TweenPosition:1" for the second such component). See README.md.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {
class Runtime;
class Scene;
class Template;
} // namespace Engine

namespace Engine::Data {

/// Reads a scene file into a scene named after the file, built but not open (nothing has run);
/// null when the file is refused, with `error` naming the file and the JSON path of each fault.
std::unique_ptr<Scene> LoadSceneFile(const std::filesystem::path& file, std::string& error);

/// Reads a template file; `resourcePath` is its path under Resources/ without ".json". Its
/// objects belong to no scene and never run. Null when refused, with `error` as for scenes.
std::shared_ptr<Template> LoadTemplateFile(const std::filesystem::path& file, const std::string& resourcePath,
                                           std::string& error);

/// True for a name a scene can be opened by: not empty, no path separators, not "." or "..".
bool IsPlainSceneName(std::string_view name);

/// The file of scene `name` under the current asset root.
std::filesystem::path SceneFilePath(std::string_view name);

/// How a file is named in messages: "assets/<path>" when it lies under the asset root.
std::string FileLabel(const std::filesystem::path& file);

/// Lets Resources load templates by path (LoadTemplate, and template fields through LoadAsset);
/// safe to call more than once.
void InstallResourceLoaders();

/// Makes `runtime` open scenes by name from the asset root's scenes/ folder and installs the
/// resource loaders; the host calls it once at start.
void Install(Runtime& runtime);

} // namespace Engine::Data
