/*
 * Turns relative paths into templates, text and typed assets, and keeps templates and assets in
 * one process-wide state so that repeated requests share an object. A template or asset request
 * looks in the cache first, then checks the path, then calls a registered loader; failures are not
 * cached. Text is read afresh on each call. TemplateRef sits on top: reading scene data checks
 * that the file exists, and the template itself loads on the first Get().
 */
#include "engine/core/resources.h"

#include "engine/core/file_reader.h"
#include "engine/core/log.h"
#include "engine/core/raw_data.h"
#include "engine/core/scene_object.h"
#include "engine/core/template_ref.h"

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace Engine {

namespace {

struct ResourceState {
    std::filesystem::path assetRoot = "assets";
    Resources::TemplateLoader templateLoader;
    std::map<std::type_index, Resources::AssetLoader> assetLoaders;
    std::map<std::string, std::shared_ptr<Template>, std::less<>> templates;
    // The type is part of the key because the values are untyped: Load<T> casts the pointer
    // straight to T, so one path asked for as two types must give two entries.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> assets;
};

std::shared_ptr<void> LoadRawData(const std::filesystem::path& file, std::string& error) {
    // The error_code overload keeps a file system fault from throwing; it reads as a missing file.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        error = "no file \"" + file.generic_string() + "\"";
        return nullptr;
    }
    auto bytes = ReadWholeFile(file, FileKind::RawData);
    if (!bytes) {
        error = "\"" + file.generic_string() + "\" " + bytes.error();
        return nullptr;
    }
    return std::make_shared<RawData>(std::move(bytes).value());
}

ResourceState& State() {
    // Raw bytes need no decoder, so their loader is the core's own and always there.
    static ResourceState state = [] {
        ResourceState s;
        s.assetLoaders[typeid(RawData)] = &LoadRawData;
        return s;
    }();
    return state;
}

// Resource paths come from scene data and code; they must stay inside the asset folder.
bool IsSafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/')
        return false;
    // Comparing whole components refuses "a/../b" but lets a name such as "a..b" through.
    std::filesystem::path p{std::string(path)};
    for (const auto& part : p)
        if (part == "..")
            return false;
    return true;
}

} // namespace

Template::Template(std::unique_ptr<SceneObject> root, std::string path)
    : m_root(std::move(root)), m_path(std::move(path)) {}
Template::~Template() = default;

const std::filesystem::path& Resources::assetRoot() {
    return State().assetRoot;
}
void Resources::SetAssetRoot(std::filesystem::path root) {
    State().assetRoot = std::move(root);
    // Cache keys do not contain the root, so entries from the old folder would answer for the new
    // one.
    ClearCache();
}

void Resources::SetTemplateLoader(TemplateLoader loader) {
    State().templateLoader = std::move(loader);
}

void Resources::RegisterAssetLoader(std::type_index type, AssetLoader loader) {
    State().assetLoaders[type] = std::move(loader);
}

// Drops only the cache's own references: objects still held by callers live on, and a TemplateRef
// that has loaded keeps its template.
void Resources::ClearCache() {
    State().templates.clear();
    State().assets.clear();
}

std::shared_ptr<Template> Resources::LoadTemplate(std::string_view path) {
    auto& st = State();
    if (auto it = st.templates.find(path); it != st.templates.end())
        return it->second;
    const std::filesystem::path file = TemplateFile(path);
    if (file.empty() || !st.templateLoader)
        return nullptr;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return nullptr;
    std::string error;
    auto t = st.templateLoader(file, std::string(path), error);
    if (!t) {
        Log::Error("Template '" + std::string(path) + "' could not be loaded: " + error);
        return nullptr;
    }
    // Stored only after success, so a missing or broken template is tried again on the next call.
    st.templates.emplace(std::string(path), t);
    return t;
}

std::filesystem::path Resources::TemplateFile(std::string_view path) {
    if (!IsSafeRelative(path))
        return {};
    return State().assetRoot / "Resources" / (std::string(path) + ".json");
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
    if (!IsSafeRelative(name))
        return std::nullopt;
    // The bare name comes first, so "notes.txt" finds that very file. If "notes" has no file of
    // its own, "notes.txt" wins over "notes.csv".
    for (const char* ext : {"", ".txt", ".csv", ".bytes", ".json"}) {
        auto file = State().assetRoot / "Resources" / (std::string(name) + ext);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            continue;
        auto text = ReadWholeTextFile(file, FileKind::Text);
        if (!text) {
            Log::Error("Resources: '" + file.string() + "' " + text.error());
            // A file that exists but cannot be read ends the search; later extensions are not
            // tried.
            return std::nullopt;
        }
        return std::move(text).value();
    }
    return std::nullopt;
}

std::shared_ptr<void> Resources::LoadAsset(std::type_index type, std::string_view path, std::string& error) {
    auto& st = State();
    auto key = std::make_pair(type, std::string(path));
    if (auto it = st.assets.find(key); it != st.assets.end())
        return it->second;
    auto loader = st.assetLoaders.find(type);
    if (loader == st.assetLoaders.end()) {
        error = "no loader for assets of this kind";
        return nullptr;
    }
    if (!IsSafeRelative(path)) {
        error = "asset path \"" + std::string(path) + "\" leaves the asset folder";
        return nullptr;
    }
    // Unlike templates and text, assets sit directly under the root, and no extension is added.
    auto file = st.assetRoot / std::string(path);
    auto asset = loader->second(file, error);
    if (asset)
        st.assets.emplace(std::move(key), asset);
    return asset;
}

// ---- TemplateRef ----------------------------------------------------------------------------

TemplateRef::TemplateRef(std::shared_ptr<Template> loaded) : m_template(std::move(loaded)) {
    if (m_template)
        m_path = m_template->path();
}

TemplateRef TemplateRef::ByPath(std::string path) {
    TemplateRef ref;
    ref.m_path = std::move(path);
    return ref;
}

const std::shared_ptr<Template>& TemplateRef::Get() const {
    if (!m_template && !m_tried && !m_path.empty()) {
        // Set before loading, so a reference whose template is missing makes one attempt and then
        // keeps returning null.
        m_tried = true;
        m_template = Resources::LoadTemplate(m_path);
    }
    return m_template;
}

FieldResult FieldTraits<TemplateRef>::Read(TemplateRef& out, const DataNode& node, FieldReadContext&,
                                           const std::string& path) {
    // Null and "" both mean no template, which is a valid value and not an error.
    if (node.IsNull() || (node.IsString() && node.AsString().empty())) {
        out = TemplateRef();
        return {};
    }
    if (!node.IsString())
        return FieldError(path, "expected a template path");
    const std::string& name = node.AsString();
    const std::filesystem::path file = Resources::TemplateFile(name);
    if (file.empty())
        return FieldError(path, "template path \"" + name + "\" leaves the asset folder");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return FieldError(path, "template \"" + name + "\" not found (no assets/Resources/" + name + ".json)");
    out = TemplateRef::ByPath(name);
    return {};
}

} // namespace Engine
