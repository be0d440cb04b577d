/*
 * Shares downloaded pictures between components by keeping one entry per address in a map.
 * LoadTexture finds or makes the entry, moves the user into it, and either hands over the finished
 * picture at once or leaves delivery to LoadTextureRoutine, which polls the download, decodes the
 * bytes and calls the users registered by then. An entry's Texture, TextureDownload and HasRoutine
 * together record whether it is finished, loading or failed, so they have to change together.
 * UnloadCachedTextures drops the map and sends the registered users back to their defaults.
 */
#include "utilities/texture_cache.h"

#include "app/singleton_utility.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/render/image_codec.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "utilities/cached_image_component.h"

#include <algorithm>

using Orvale::Utilities::TextureCache;

ORVALE_REGISTER_TYPE(TextureCache, "Orvale.Utilities.TextureCache") {
    type.Operation("UnloadCachedTextures", &TextureCache::UnloadCachedTextures);
}

namespace Orvale::Utilities {

// --- TextureCacheHelper ---------------------------------------------------------------------------

void TextureCache::TextureCacheHelper::AddUser(TextureCacheUser* user) {
    if (!user)
        return;
    for (const auto& u : users)
        if (u.Get() == user)
            return;
    users.emplace_back(user);
}

void TextureCache::TextureCacheHelper::RemoveUser(TextureCacheUser* user) {
    // Empty references are dropped along with the user, so each removal also tidies the list.
    std::erase_if(users, [user](const Engine::Ref<TextureCacheUser>& u) { return !u || u.Get() == user; });
}

void TextureCache::TextureCacheHelper::Clear() {
    // Setting the address may call back into the cache; walk a copy.
    const std::vector<Engine::Ref<TextureCacheUser>> waiting = users;
    users.clear();
    for (const auto& u : waiting)
        if (TextureCacheUser* user = u.Get())
            user->SetCachedTextureUrl("");
}

// --- TextureCache --------------------------------------------------------------------------------

Engine::Ref<TextureCache>& TextureCache::defaultCache() {
    static Engine::Ref<TextureCache> cache;
    return cache;
}

bool TextureCache::DefaultCacheCreated() {
    return static_cast<bool>(defaultCache());
}

TextureCache* TextureCache::DefaultCache() {
    if (!DefaultCacheCreated())
        defaultCache() = SingletonUtility::LoadSingleton<TextureCache>(DefaultCacheName);
    return defaultCache().Get();
}

void TextureCache::OnDestroyed() {
    // Entries die with the cache; their routines end with it too.
    cachedTextureHelpers.clear();
}

std::shared_ptr<TextureCache::TextureCacheHelper> TextureCache::GetHelper(const std::string& textureUrl) {
    auto& entry = cachedTextureHelpers[textureUrl];
    if (!entry) {
        entry = std::make_shared<TextureCacheHelper>();
        entry->Url = textureUrl;
    }
    return entry;
}

void TextureCache::AddUser(TextureCacheUser* user, TextureCacheHelper& currentHelper) {
    // A user waits for one address at a time.
    for (auto& [url, helper] : cachedTextureHelpers)
        helper->RemoveUser(user);
    currentHelper.AddUser(user);
}

bool TextureCache::DidRequireTextureDownload(const std::shared_ptr<TextureCacheHelper>& helper,
                                             TextureCacheUser* /*user*/) {
    if (helper->Texture)
        return false;
    // A failed load leaves HasRoutine set, so later calls for that address return true without
    // starting anything, and their users keep their defaults.
    if (!helper->HasRoutine) {
        helper->HasRoutine = true;
        helper->TextureDownloadRoutine = StartRoutine(LoadTextureRoutine(helper));
    }
    return true;
}

void TextureCache::LoadTexture(const std::string& textureUrl, TextureCacheUser* user) {
    std::shared_ptr<TextureCacheHelper> helper = GetHelper(textureUrl);
    AddUser(user, *helper);
    // The download check comes first in the condition so that a null user still starts the
    // download; it only gets no delivery.
    if (!DidRequireTextureDownload(helper, user) && user)
        user->SetCachedTexture(helper->Texture, helper->Sprite);
}

// The entry is taken by value so that the routine co-owns it across its waits. If
// UnloadCachedTextures forgets the entry meanwhile, the download finishes into an entry with no
// users, and a new request for the address makes its own.
Engine::Routine TextureCache::LoadTextureRoutine(std::shared_ptr<TextureCacheHelper> helper) {
    if (helper->Texture || helper->TextureDownload)
        co_return;
    Engine::DownloadRequest request;
    request.url = helper->Url;
    helper->TextureDownload = Engine::Platform::Downloads().StartDownload(std::move(request));
    // A download that ends 0.25 s after the start is noticed at the check around 0.4 s.
    while (!helper->TextureDownload->IsDone())
        co_await Engine::WaitForSeconds(0.2f);
    if (!helper->TextureDownload->Succeeded())
        co_return; // the download and routine stay recorded: the address is not tried again
    const std::vector<uint8_t>& bytes = helper->TextureDownload->Bytes();
    Engine::RenderResult<Engine::Texture> decoded = Engine::DecodeImage(bytes);
    if (!decoded) {
        // Bytes that are no picture count as a failed download.
        Engine::Log::Error("[TextureCache] the download of an address is not a PNG or JPEG picture: " +
                               decoded.error(),
                           &sceneObject());
        co_return;
    }
    auto texture = std::make_shared<Engine::Texture>(std::move(decoded).value());
    Engine::SpriteDef def;
    def.rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    def.pivot = {0, 0};
    // The entry is completed before any user is called, so a user that calls LoadTexture from its
    // callback gets the picture at once.
    helper->Texture = texture;
    helper->Sprite = Engine::Sprite::Create(texture, def);
    helper->TextureDownload.reset();
    helper->TextureDownloadRoutine = {};
    helper->HasRoutine = false;
    const std::vector<Engine::Ref<TextureCacheUser>> waiting = helper->Users();
    for (const auto& u : waiting)
        if (TextureCacheUser* user = u.Get())
            user->SetCachedTexture(helper->Texture, helper->Sprite);
}

void TextureCache::UnloadCachedTextures() {
    // Taking the map out first lets callbacks request pictures again without touching the map
    // being walked. Such requests get fresh entries, so failed addresses are tried again.
    auto entries = std::move(cachedTextureHelpers);
    cachedTextureHelpers.clear();
    for (auto& [url, helper] : entries)
        helper->Clear();
}

} // namespace Orvale::Utilities
