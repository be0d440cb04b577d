#pragma once
// TextureCache ("Orvale.Utilities.TextureCache"): a shared cache of pictures downloaded from web
// addresses. Each address is downloaded once; every user asking for it gets the same picture, and a
// user that asks before the download has finished shows its default picture until then.
//
// Downloads go through the platform's web download (http and https only, with its timeout and size
// limit) and are polled every 0.2 s of game time. A failed download, or bytes that do not decode as
// a PNG or JPEG picture, leave the entry failed: its users keep their defaults and the address is
// not tried again until UnloadCachedTextures() forgets every entry.

#include "engine/core/component.h"
#include "engine/core/routine.h"

#include <map>
#include <memory>
#include <vector>
#include <string>

namespace Engine {
class Sprite;
class Texture;
class WebDownload;
} // namespace Engine

namespace Orvale::Utilities {

class TextureCacheUser;

class TextureCache : public Engine::Component {
public:
    /// Name of the shared cache's scene object and template.
    static constexpr const char* DefaultCacheName = "DefaultTextureCache";

    /// One entry per address.
    class TextureCacheHelper {
    public:
        std::string Url;
        /// The downloaded picture; absent until the download has succeeded.
        std::shared_ptr<const Engine::Texture> Texture;
        /// A sprite over the whole picture, its pivot at the bottom-left corner.
        std::shared_ptr<Engine::Sprite> Sprite;
        /// The download in progress (or the failed one); absent when none runs.
        std::shared_ptr<Engine::WebDownload> TextureDownload;
        /// The routine that waits for the download; absent when none runs.
        Engine::RoutineHandle TextureDownloadRoutine;
        bool HasRoutine = false;

        /// The users waiting for or showing this picture, each once, in the order they came.
        std::vector<Engine::Ref<TextureCacheUser>>& Users() { return users; }
        /// Adds `user` unless it is there already.
        void AddUser(TextureCacheUser* user);
        /// Removes `user` when it is there.
        void RemoveUser(TextureCacheUser* user);
        /// Shows every present user its defaults (its address set to absent), then forgets them all.
        void Clear();

    private:
        std::vector<Engine::Ref<TextureCacheUser>> users;
    };

    /// The shared cache: the object named "DefaultTextureCache", else a clone of its template; null
    /// when neither exists.
    static TextureCache* DefaultCache();
    static bool DefaultCacheCreated();

    /// Registers `user` for the address and gives it the picture now or when the download ends.
    void LoadTexture(const std::string& textureUrl, TextureCacheUser* user);
    /// Forgets every entry; their users show their defaults. The pictures are not destroyed.
    void UnloadCachedTextures();

    std::map<std::string, std::shared_ptr<TextureCacheHelper>>& CachedTextureHelpers() { return cachedTextureHelpers; }
    /// The entry of an address, made when there is none.
    std::shared_ptr<TextureCacheHelper> GetHelper(const std::string& textureUrl);
    /// Removes `user` from every entry, then adds it to `currentHelper`.
    void AddUser(TextureCacheUser* user, TextureCacheHelper& currentHelper);
    /// Starts the download when the entry has no picture yet (true), else false.
    bool DidRequireTextureDownload(const std::shared_ptr<TextureCacheHelper>& helper, TextureCacheUser* user);
    Engine::Routine LoadTextureRoutine(std::shared_ptr<TextureCacheHelper> helper);

    std::map<std::string, std::shared_ptr<TextureCacheHelper>> cachedTextureHelpers;

protected:
    void OnDestroyed() override;

private:
    static Engine::Ref<TextureCache>& defaultCache();
};

} // namespace Orvale::Utilities
