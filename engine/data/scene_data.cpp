/*
 * Loads scene and template files and hooks that loading into Resources and the runtime. Both kinds
 * of file go through ReadDataFile, then a SceneReader builds the objects, is told the roots, and
 * reads the fields only if nothing has failed so far. A template named by a field comes back in
 * through Resources while the outer file is still being read. The function-local statics serve
 * that nested path: one lists the templates in progress, the other carries an error message past
 * Resources.
 */
#include "engine/data/scene_data.h"

#include "engine/core/file_reader.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/data/internal/scene_reader.h"
#include "engine/data/json_reader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Engine::Data {

namespace {

// Reads and parses a file; on failure sets `error` with the file's label.
std::optional<DataNode> ReadDataFile(const std::filesystem::path& file, const std::string& label,
                                     std::string& error) {
    std::error_code ec;
    // The error_code overload reports trouble as "not a regular file" instead of throwing, so a
    // missing file gets its own message before any read.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = label + ": no such file";
        return std::nullopt;
    }
    auto text = ReadWholeTextFile(file, FileKind::SceneData);
    if (!text) {
        error = label + ": the file " + text.error();
        return std::nullopt;
    }
    std::string parseError;
    auto root = ParseJson(*text, parseError);
    if (!root) {
        error = label + ": " + parseError;
        return std::nullopt;
    }
    // Both callers look up named members on the root, so a list or plain value is refused here
    // once for both.
    if (!root->IsRecord()) {
        error = label + ": expected a record at the top of the file, found " + std::string(root->KindName());
        return std::nullopt;
    }
    return root;
}

// Templates being read right now, innermost last: a template whose fields lead back to itself
// would otherwise load forever.
std::vector<std::string>& TemplatesInProgress() {
    // Shared by all calls because nested loads arrive through Resources, which leaves no parameter
    // to pass the list along.
    static std::vector<std::string> paths;
    return paths;
}

// The message of the last template that could not be loaded, for the field that asked for it.
std::string& LastTemplateError() {
    static std::string error;
    return error;
}

std::shared_ptr<Template> TemplateLoader(const std::filesystem::path& file, const std::string& path,
                                         std::string& error) {
    // The message is kept aside because TemplateAssetLoader asks Resources::LoadTemplate with a
    // path alone and gets no error text back.
    auto t = LoadTemplateFile(file, path, error);
    if (!t)
        LastTemplateError() = error;
    return t;
}

// Template fields hold resource paths ("Prefabs/Robot"), read through Resources::LoadTemplate so
// a template is loaded once whichever way it is asked for. Resources hands asset loaders the path
// joined to the asset root; a template's path is under Resources/ instead, so it is taken back out.
std::shared_ptr<void> TemplateAssetLoader(const std::filesystem::path& joined, std::string& error) {
    // For a joined path of <root>/Prefabs/Robot this gives "Prefabs/Robot", and the file becomes
    // <root>/Resources/Prefabs/Robot.json.
    const std::string path = joined.lexically_relative(Resources::assetRoot()).generic_string();
    const auto file = Resources::assetRoot() / "Resources" / (path + ".json");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "template \"" + path + "\" not found (no " + FileLabel(file) + ")";
        return nullptr;
    }
    // Cleared first, so a message left by an earlier template is not attached to this failure.
    LastTemplateError().clear();
    auto t = Resources::LoadTemplate(path);
    if (!t) {
        error = "template \"" + path + "\" could not be loaded" +
                (LastTemplateError().empty() ? "" : ": " + LastTemplateError());
        return nullptr;
    }
    return t;
}

} // namespace

std::string FileLabel(const std::filesystem::path& file) {
    std::error_code ec;
    // Both paths are made absolute and normalized, so a relative root and an absolute file still
    // compare. This works on the text of the paths, and symbolic links are not followed.
    auto root = std::filesystem::absolute(Resources::assetRoot(), ec).lexically_normal();
    auto full = std::filesystem::absolute(file, ec).lexically_normal();
    auto rel = full.lexically_relative(root);
    // An empty result means the paths have no common base, a leading ".." means the file lies
    // outside the root, and "." is the root itself; all of these fall back to the path as given.
    if (!rel.empty() && *rel.begin() != ".." && rel != ".")
        return "assets/" + rel.generic_string();
    return file.generic_string();
}

bool IsPlainSceneName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    // The explicit length 3 keeps the NUL character in the set; built from the literal alone, the
    // view would end before it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::filesystem::path SceneFilePath(std::string_view name) {
    // The name goes into the path unchecked, which is why the scene provider calls
    // IsPlainSceneName first.
    return Resources::assetRoot() / "scenes" / (std::string(name) + ".json");
}

std::unique_ptr<Scene> LoadSceneFile(const std::filesystem::path& file, std::string& error) {
    const std::string label = FileLabel(file);
    auto root = ReadDataFile(file, label, error);
    if (!root)
        return nullptr;
    // The file name decides what the scene is called; a "name" member may be left out, but if
    // present it has to match.
    const std::string sceneName = file.stem().string();
    detail::SceneReader reader(label);
    reader.CheckKeys(*root, "", {"name", "objects"});
    if (const DataNode* name = root->Member("name")) {
        if (!name->IsString())
            reader.Fault("name", "expected a string, found " + std::string(name->KindName()));
        else if (name->AsString() != sceneName)
            reader.Fault("name", "the scene is named \"" + name->AsString() + "\" but its file is " +
                                     sceneName + ".json");
    }
    // Built even after a fault in the name, so the objects are checked in the same pass and the
    // message can list several faults.
    auto scene = std::make_unique<Scene>(sceneName);
    if (const DataNode* objects = root->Member("objects")) {
        if (!objects->IsList()) {
            reader.Fault("objects", "expected a list of objects, found " + std::string(objects->KindName()));
        } else {
            // `i` is the position in the file, so paths stay right when an earlier object was
            // refused. Each object moves into the scene before the reader gets the reference
            // AddRoot returns, and every root is registered before ReadFields, because a reference
            // may point to any root in the file.
            for (size_t i = 0; i < objects->Items().size(); ++i)
                if (auto object = reader.BuildObject(objects->Items()[i], JoinPath("objects", i)))
                    reader.AddRoot(*scene->AddRoot(std::move(object)));
        }
    }
    // Field faults after a structural fault would mostly be echoes of it.
    if (!reader.failed())
        reader.ReadFields();
    if (reader.failed()) {
        error = reader.ErrorMessage();
        return nullptr;
    }
    return scene;
}

std::shared_ptr<Template> LoadTemplateFile(const std::filesystem::path& file, const std::string& resourcePath,
                                           std::string& error) {
    const std::string label = FileLabel(file);
    auto& inProgress = TemplatesInProgress();
    // If A's field asks for B and B's asks for A, the second request for A finds it still in the
    // list and is refused instead of recursing.
    if (std::find(inProgress.begin(), inProgress.end(), resourcePath) != inProgress.end()) {
        error = label + ": the template refers back to itself through its fields";
        return nullptr;
    }
    auto root = ReadDataFile(file, label, error);
    if (!root)
        return nullptr;
    detail::SceneReader reader(label);
    reader.CheckKeys(*root, "", {"object"});
    const DataNode* objectNode = root->Member("object");
    std::unique_ptr<SceneObject> object;
    if (!objectNode)
        reader.Fault("", "a template needs an \"object\"");
    else
        object = reader.BuildObject(*objectNode, "object");
    if (object)
        reader.AddRoot(*object);
    if (!reader.failed()) {
        // The entry frames just the reading of fields, the step that can ask for other templates.
        // It has to come off again, or a later load of the same path would be taken for a cycle.
        inProgress.push_back(resourcePath);
        reader.ReadFields();
        inProgress.pop_back();
    }
    if (reader.failed() || !object) {
        error = reader.ErrorMessage();
        return nullptr;
    }
    return std::make_shared<Template>(std::move(object), resourcePath);
}

void InstallResourceLoaders() {
    // The first loader serves requests by path, the second template fields asked for by type; the
    // second ends up in the first through Resources::LoadTemplate.
    Resources::SetTemplateLoader(&TemplateLoader);
    Resources::RegisterAssetLoader(typeid(Template), &TemplateAssetLoader);
}

void Install(Runtime& runtime) {
    // The lambda captures nothing and looks up the asset root on each call, so a changed root
    // applies to the next scene opened.
    runtime.SetSceneProvider([](std::string_view name, std::string& error) -> std::unique_ptr<Scene> {
        if (!IsPlainSceneName(name)) {
            error = "\"" + std::string(name) + "\" is not a plain scene name";
            return nullptr;
        }
        auto file = SceneFilePath(name);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            error = "no scene file " + FileLabel(file);
            return nullptr;
        }
        return LoadSceneFile(file, error);
    });
    InstallResourceLoaders();
}

} // namespace Engine::Data
