#pragma once
// Resources by path: object templates under the resource folder, text resources (raw bytes),
// and assets (sprites, clips, fonts, …) through loaders that their modules register.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

namespace Engine {

class SceneObject;

/// A stored scene object that code clones; it belongs to no scene and never runs.
class Template {
public:
    explicit Template(std::unique_ptr<SceneObject> root, std::string path);
    ~Template();
    const SceneObject& root() const { return *m_root; }
    SceneObject& root() { return *m_root; }
    const std::string& path() const { return m_path; }

private:
    std::unique_ptr<SceneObject> m_root;
    std::string m_path;
};

class Resources {
public:
    using TemplateLoader = std::function<std::shared_ptr<Template>(
        const std::filesystem::path& file, const std::string& path, std::string& error)>;
    using AssetLoader =
        std::function<std::shared_ptr<void>(const std::filesystem::path& file, std::string& error)>;

    /// The folder that holds the app's assets ("assets/"); resources live in its "Resources/".
    static const std::filesystem::path& assetRoot();
    static void SetAssetRoot(std::filesystem::path root);

    /// The template at "Resources/<path>.json" (e.g. "Prefabs/SoundEffectsManager"), loaded once; null when
    /// absent or broken.
    static std::shared_ptr<Template> LoadTemplate(std::string_view path);
    /// The file of the template at `path` ("Resources/<path>.json"), or empty when the path would
    /// leave the asset folder. Nothing is read.
    static std::filesystem::path TemplateFile(std::string_view path);
    /// The bytes of the text resource `name` ("Resources/<name>" with .txt, .csv, .bytes or .json), or
    /// nothing.
    static std::optional<std::string> LoadText(std::string_view name);
    /// The asset of C++ type `type` at `path` (relative to the asset root), loaded once and shared.
    static std::shared_ptr<void> LoadAsset(std::type_index type, std::string_view path, std::string& error);
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        std::string error;
        return std::static_pointer_cast<T>(LoadAsset(typeid(T), path, error));
    }

    static void SetTemplateLoader(TemplateLoader loader);
    static void RegisterAssetLoader(std::type_index type, AssetLoader loader);
    template <class T>
    static void
    RegisterAssetLoader(std::function<std::shared_ptr<T>(const std::filesystem::path&, std::string&)> fn) {
        RegisterAssetLoader(typeid(T), [fn](const std::filesystem::path& file, std::string& error) {
            return std::static_pointer_cast<void>(fn(file, error));
        });
    }
    /// Forgets every cached template and asset (tests, or a reload of the asset folder).
    static void ClearCache();
};

} // namespace Engine
