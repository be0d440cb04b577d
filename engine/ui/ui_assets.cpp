// Asset loaders for the pictures and fonts that UI and sprite-display fields name in scene data:
//   Sprite  — "sprites/x.svg", "sprites/x.png" or ".jpg"; an optional "<file>.sprite.json" beside it
//             gives {"pivot": [x, y], "pixelsPerUnit": 100, "border": [left, bottom, right, top]}
//   Texture — "textures/x.png" or ".jpg"
//   Font    — "fonts/<Name>" or "<Name>": a font of the registry by name, else a font file at the path
//   RenderTexture — "renderTextures/x.rendertexture": {"width": W, "height": H}, a picture a camera
//             draws into; one per path, shared by every field that names it (a camera's target and
//             the raw image that shows it)

#include "engine/core/file_reader.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/data/json_reader.h"
#include "engine/platform/android.h"
#include "engine/render/font.h"
#include "engine/render/image_codec.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

#include <sstream>

namespace Engine {

namespace {

bool ReadNumbers(const DataNode* node, float* out, size_t n) {
    if (!node || !node->IsList() || node->Items().size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (!node->Items()[i].IsNumber())
            return false;
        out[i] = static_cast<float>(node->Items()[i].AsNumber());
    }
    return true;
}

// Reads the sprite settings beside a picture; a missing file keeps the defaults.
bool ReadSpriteDef(const std::filesystem::path& file, SpriteDef& def, std::string& error) {
    std::filesystem::path side = file;
    side += ".sprite.json";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(side, ec))
        return true;
    auto text = ReadWholeTextFile(side, FileKind::SceneData);
    if (!text) {
        error = side.filename().string() + " " + text.error();
        return false;
    }
    auto node = Data::ParseJson(*text, error);
    if (!node || !node->IsRecord()) {
        error = side.filename().string() + ": " + (error.empty() ? "expected a record" : error);
        return false;
    }
    for (const auto& [key, value] : node->Members()) {
        float v[4];
        if (key == "pivot" && ReadNumbers(&value, v, 2))
            def.pivot = {v[0], v[1]};
        else if (key == "border" && ReadNumbers(&value, v, 4))
            def.border = {v[0], v[1], v[2], v[3]};
        else if (key == "pixelsPerUnit" && value.IsNumber() && value.AsNumber() > 0)
            def.pixelsPerUnit = static_cast<float>(value.AsNumber());
        else {
            error =
                side.filename().string() + ": \"" + key + "\" is not a sprite setting or has a wrong value";
            return false;
        }
    }
    return true;
}

std::shared_ptr<Sprite> LoadSprite(const std::filesystem::path& file, std::string& error) {
    SpriteDef def;
    def.name = file.stem().string();
    if (!ReadSpriteDef(file, def, error))
        return nullptr;
    const std::string ext = file.extension().string();
    auto sprite =
        ext == ".svg" ? Sprite::FromSvgFile(file.string(), def) : Sprite::FromImageFile(file.string(), def);
    if (!sprite) {
        error = sprite.error();
        return nullptr;
    }
    return *sprite;
}

std::shared_ptr<Texture> LoadTexture(const std::filesystem::path& file, std::string& error) {
    auto bytes = ReadFileBytes(file.string());
    if (!bytes) {
        error = bytes.error();
        return nullptr;
    }
    auto texture = DecodeImage(*bytes);
    if (!texture) {
        error = texture.error();
        return nullptr;
    }
    return std::make_shared<Texture>(std::move(*texture));
}

std::shared_ptr<Font> LoadFont(const std::filesystem::path& file, std::string& error) {
    auto& registry = FontRegistry::Shared();
    registry.LoadSystemFonts();
    if (auto f = registry.FindOrNull(file.stem().string()))
        return f;
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        auto f = Font::FromFile(file.string(), file.stem().string());
        if (!f) {
            error = f.error();
            return nullptr;
        }
        registry.Register(*f);
        return *f;
    }
    error = "no font named \"" + file.stem().string() + "\" and no font file there";
    return nullptr;
}

std::shared_ptr<RenderTexture> LoadRenderTexture(const std::filesystem::path& file, std::string& error) {
    auto bytes = ReadFileBytes(file.string());
    if (!bytes) {
        error = bytes.error();
        return nullptr;
    }
    auto node = Data::ParseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
    if (!node)
        return nullptr;
    if (!node->IsRecord()) {
        error = "a render texture is a record {\"width\": W, \"height\": H}";
        return nullptr;
    }
    int size[2] = {0, 0};
    const char* names[2] = {"width", "height"};
    for (int i = 0; i < 2; ++i) {
        const DataNode* v = node->Member(names[i]);
        if (!v || !v->IsIntegral() || v->AsNumber() < 1 || v->AsNumber() > kMaxTextureSide) {
            error = std::string(names[i]) + ": expected a whole number of pixels from 1 to " +
                    std::to_string(kMaxTextureSide);
            return nullptr;
        }
        size[i] = static_cast<int>(v->AsNumber());
    }
    for (const auto& [key, value] : node->Members())
        if (key != "width" && key != "height") {
            error = key + ": unknown key (a render texture has only \"width\" and \"height\")";
            return nullptr;
        }
    return std::make_shared<RenderTexture>(size[0], size[1]);
}

// The decoder behind the Android-named BitmapFactory: the render module's codecs, as RGBA.
bool DecodeBitmap(std::span<const uint8_t> encoded, Android::DecodedBitmap& out, std::string& error) {
    auto texture = DecodeImage(encoded);
    if (!texture) {
        error = texture.error();
        return false;
    }
    out.width = texture->width();
    out.height = texture->height();
    // Pictures decode as RGBA already; taking the bytes saves a copy of a whole picture per export.
    out.rgba = texture->format() == TextureFormat::RGBA32 ? texture->TakePixels()
                                                           : texture->ConvertedPixels(TextureFormat::RGBA32);
    return true;
}

[[maybe_unused]] const bool kLoaders = [] {
    // NOTE: the UI module is the one that links both the codecs and the platform facades.
    Android::BitmapFactory::SetDecoder(&DecodeBitmap);
    Resources::RegisterAssetLoader<Sprite>(&LoadSprite);
    Resources::RegisterAssetLoader<Texture>(&LoadTexture);
    Resources::RegisterAssetLoader<Font>(&LoadFont);
    Resources::RegisterAssetLoader<RenderTexture>(&LoadRenderTexture);
    return true;
}();

} // namespace

} // namespace Engine
