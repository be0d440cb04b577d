/*
 * Runs the picture cache from end to end: real HTTP downloads go from a small server inside the
 * test process to the cache and on to the components that show the pictures. The server works on a
 * thread of its own and shares its answers and request counts with the test under a mutex. The
 * cache works in stepped frames, so a test first waits in real time for the downloads and then
 * steps far enough for the cache to notice them. The request counts tell a shared or cached
 * picture from one downloaded again.
 */
#include "../engine/ui/ui_test_support.h"

#include "engine/core/runtime.h"
#include "engine/platform/web_download.h"
#include "engine/render/image_codec.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/sprite_display.h"
#include "utilities/cached_image_component.h"
#include "utilities/texture_cache.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

using namespace Engine;
using namespace Engine::UITest;
using namespace Orvale::Utilities;

namespace {

// A small web server of the test's own on 127.0.0.1 and an ephemeral port: fixed answers by path,
// one answer per connection, a count of requests per path. Started and stopped with the object.
class PictureServer {
public:
    // By default a successful but empty answer. Paths that were not set get a 404 from the server
    // loop.
    struct Answer {
        std::string status = "200 OK";
        std::string body;
    };

    // If any step of the setup fails, the constructor returns without starting the thread, and
    // Running() then reports false.
    PictureServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The address still has port 0, so the system picks a free one, and getsockname reads back
        // which. The checks stop at the first failure.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0)
            return;
        port_ = ntohs(address.sin_port);
        // Started last, so the sockets and the port are set before the thread exists.
        thread_ = std::thread([this] { Serve(); });
    }
    // The byte in the pipe ends the server's endless poll. The thread is joined before the
    // descriptors are closed, since it may be using them until then. Descriptors that were not
    // opened are still -1 and are skipped.
    ~PictureServer() {
        if (thread_.joinable()) {
            char wake = 1;
            [[maybe_unused]] auto written = ::write(stop_[1], &wake, 1);
            thread_.join();
        }
        for (int fd : {listener_, stop_[0], stop_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    bool Running() const { return thread_.joinable(); }
    void Set(const std::string& path, Answer answer) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(answer);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Requests(const std::string& path) {
        std::lock_guard lock(mutex_);
        // A path not asked for yet gets an entry of 0 here, which is why this method is not const.
        return counts_[path];
    }

private:
    // Serves one connection at a time; others wait in the listening socket's queue. The loop ends
    // on a poll error or when the destructor writes to the pipe.
    void Serve() {
        for (;;) {
            pollfd waits[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            // The stop pipe is looked at before accepting, so a connection still waiting at
            // shutdown does not delay it.
            if (::poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN))
                break;
            int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::string request;
            char buffer[2048];
            // A request can arrive in pieces, so reading goes on until the blank line that ends
            // the headers. The size limit and the wait of 5 s keep a stuck client from holding the
            // thread for good.
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
                pollfd wait{client, POLLIN, 0};
                if (::poll(&wait, 1, 5000) <= 0)
                    break;
                ssize_t count = ::read(client, buffer, sizeof buffer);
                if (count <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(count));
            }
            // In "GET /red.png HTTP/1.1" the first space is at 3, so the path starts at 4 and ends
            // before the space at 12, which gives 8 characters. Without a space, npos + 1 wraps
            // round to 0; an empty request thus gives an empty path and a 404.
            const size_t start = request.find(' ') + 1;
            const std::string path = request.substr(start, request.find(' ', start) - start);
            Answer answer{"404 Not Found", "no such picture"};
            {
                // The lock covers only the count and the copy of the answer. Sending happens
                // outside it, so a slow client does not block Set() or Requests().
                std::lock_guard lock(mutex_);
                // Unknown paths are counted as well; the test of failed downloads relies on this.
                ++counts_[path];
                if (auto it = answers_.find(path); it != answers_.end())
                    answer = it->second;
            }
            const std::string response = "HTTP/1.1 " + answer.status + "\r\nConnection: close\r\nContent-Length: " +
                                         std::to_string(answer.body.size()) + "\r\n\r\n" + answer.body;
            // send may take only part of the data, so the loop continues from what has gone out.
            // MSG_NOSIGNAL turns a connection closed by the client into an error result instead of
            // a signal that would end the test process.
            for (size_t done = 0; done < response.size();) {
                ssize_t count = ::send(client, response.data() + done, response.size() - done, MSG_NOSIGNAL);
                if (count <= 0)
                    break;
                done += static_cast<size_t>(count);
            }
            ::close(client);
        }
    }

    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    // Guards the answers and the counts. The port and the descriptors need no lock while the
    // thread runs, since they are set before it starts and closed after it has been joined.
    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::map<std::string, int> counts_;
    std::thread thread_;
};

// Gives an empty string if the encoding fails.
std::string Png(int width, int height, ColorRGBA color) {
    Texture t(width, height);
    t.Fill(color);
    auto bytes = EncodePng(t);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class TextureCacheTest : public UIFixture {
public:
    TextureCacheTest() {
        // Real downloads through libcurl, to the test's own server.
        PlatformServices services = Platform::Current();
        // Only the download service is replaced; the other services stay as the base fixture left
        // them. The fixture keeps its own pointer so that it can wait for the downloads.
        downloads = std::make_shared<DesktopDownloads>();
        services.downloads = downloads;
        Platform::SetCurrent(services);
        runtime->AddHook(FramePhase::Input, [] { Platform::PollDownloads(); });
        // The tests hand no cache to their users, which rely on this one under the default name.
        SceneObject::Create(TextureCache::DefaultCacheName)->AddComponent<TextureCache>();
        canvas = MakeCanvas();
        auto placeholder = std::make_shared<Texture>(2, 2);
        defaultSprite = Sprite::Create(placeholder);
        // The pictures differ in size, 4 × 3 and 5 × 5 against the 2 × 2 placeholder, so the size
        // alone tells which one is shown.
        server.Set("/red.png", {"200 OK", Png(4, 3, ColorRGBA::Red())});
        server.Set("/blue.png", {"200 OK", Png(5, 5, ColorRGBA::Blue())});
        server.Set("/broken.png", {"200 OK", "these bytes are no picture"});
    }

    CachedImageComponent* MakeUser(const std::string& name) {
        UIImage* image = MakeImage(canvas->sceneObject(), name, {0, 0}, {50, 50});
        auto* user = image->sceneObject().AddComponent<CachedImageComponent>();
        user->cachedImage = image;
        user->defaultSprite = defaultSprite;
        return user;
    }
    static std::shared_ptr<Sprite> Shown(CachedImageComponent* user) { return user->cachedImage->sprite(); }

    /// Lets every started download finish, then runs the frames in which the cache polls for them.
    void FinishDownloads() {
        // This waits in real time, while the cache counts game time: 15 frames are 0.25 s, just
        // over its interval of 0.2 s. A failed ASSERT leaves only this helper, and the test goes
        // on.
        ASSERT_TRUE(downloads->WaitUntilFinished(std::chrono::seconds(10)));
        Step(15); // the cache looks every 0.2 s of game time
    }

    // Declared before the downloads, so it is destroyed after the fixture has let go of them.
    PictureServer server;
    std::shared_ptr<DesktopDownloads> downloads;
    std::shared_ptr<Sprite> defaultSprite;
    Canvas* canvas = nullptr;
};

TEST_F(TextureCacheTest, TwoUsersOfOneAddressShareOneDownload) {
    ASSERT_TRUE(server.Running());
    CachedImageComponent* first = MakeUser("First");
    CachedImageComponent* second = MakeUser("Second");
    first->SetCachedTextureUrl(server.Url("/red.png"));
    // The second request comes while the first has not yet been handled, so it has to join that
    // download rather than start one.
    second->SetCachedTextureUrl(server.Url("/red.png"));
    EXPECT_EQ(Shown(first), defaultSprite) << "the default picture until the download ends";
    FinishDownloads();
    EXPECT_EQ(server.Requests("/red.png"), 1);
    ASSERT_NE(Shown(first), defaultSprite);
    EXPECT_EQ(Shown(first), Shown(second)) << "the same picture for both";
    EXPECT_EQ(Shown(first)->PixelSize(), Vec2(4, 3));
    EXPECT_EQ(Shown(first)->pivot(), Vec2(0, 0)) << "pivoted at the bottom-left corner";

    // An address already loaded is shown at once, without a download.
    CachedImageComponent* third = MakeUser("Third");
    third->SetCachedTextureUrl(server.Url("/red.png"));
    // Checked without stepping a frame: the picture is set within the call itself.
    EXPECT_EQ(Shown(third), Shown(first));
    EXPECT_EQ(server.Requests("/red.png"), 1);

    // The same address again changes nothing; an empty one shows the defaults.
    third->SetCachedTextureUrl(server.Url("/red.png"));
    EXPECT_EQ(Shown(third), Shown(first));
    third->SetCachedTextureUrl("");
    EXPECT_EQ(Shown(third), defaultSprite);
}

TEST_F(TextureCacheTest, AUserThatMovedOnIsNotUpdatedByItsOldAddress) {
    CachedImageComponent* user = MakeUser("User");
    user->SetCachedTextureUrl(server.Url("/red.png"));
    // The first address is given up before its download has been handled. Its entry stays in the
    // cache, but without users, so its picture reaches nobody.
    user->SetCachedTextureUrl(server.Url("/blue.png"));
    FinishDownloads();
    ASSERT_NE(Shown(user), defaultSprite);
    EXPECT_EQ(Shown(user)->PixelSize(), Vec2(5, 5)) << "blue, whichever download ended last";
    TextureCache* cache = TextureCache::DefaultCache();
    EXPECT_TRUE(cache->CachedTextureHelpers().at(server.Url("/red.png"))->Users().empty());
}

TEST_F(TextureCacheTest, UnloadingShowsTheDefaultsAndTheNextRequestDownloadsAgain) {
    CachedImageComponent* user = MakeUser("User");
    user->SetCachedTextureUrl(server.Url("/red.png"));
    FinishDownloads();
    ASSERT_NE(Shown(user), defaultSprite);
    TextureCache::DefaultCache()->UnloadCachedTextures();
    EXPECT_EQ(Shown(user), defaultSprite);
    // Unloading also clears the user's address. The same address therefore counts as new below and
    // is downloaded again, instead of being ignored as unchanged.
    EXPECT_TRUE(user->CachedTextureUrl().empty());
    EXPECT_TRUE(TextureCache::DefaultCache()->CachedTextureHelpers().empty());

    user->SetCachedTextureUrl(server.Url("/red.png"));
    FinishDownloads();
    EXPECT_EQ(server.Requests("/red.png"), 2);
    EXPECT_NE(Shown(user), defaultSprite);
}

TEST_F(TextureCacheTest, AFailedDownloadLeavesTheDefaultsAndIsNotTriedAgain) {
    struct Case {
        const char* path;
        const char* logged;
    };
    const Case cases[] = {
        {"/missing.png", "[Download]"},            // the server answers 404
        {"/broken.png", "not a PNG or JPEG picture"}, // bytes that do not decode count as a failure
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Errors captured in the earlier case must not satisfy the check of this one.
        Log::ClearCapture();
        CachedImageComponent* user = MakeUser(std::string("User") + c.path);
        user->SetCachedTextureUrl(server.Url(c.path));
        FinishDownloads();
        EXPECT_EQ(Shown(user), defaultSprite);
        EXPECT_GE(Log::CountContaining(LogLevel::Error, c.logged), 1);
        auto helper = TextureCache::DefaultCache()->CachedTextureHelpers().at(server.Url(c.path));
        // The entry itself remains, only without a texture, and it is this entry that keeps the
        // next user from starting another download.
        EXPECT_FALSE(helper->Texture) << "nothing is cached";
        CachedImageComponent* another = MakeUser(std::string("Another") + c.path);
        another->SetCachedTextureUrl(server.Url(c.path));
        FinishDownloads();
        EXPECT_EQ(server.Requests(c.path), 1) << "the address is not tried again while the entry lives";
        EXPECT_EQ(Shown(another), defaultSprite);
    }
}

TEST_F(TextureCacheTest, PrimaryAndAlternateConfigurations) {
    CachedImageComponent* user = MakeUser("User");
    SceneObject* primary = SceneObject::Create("Primary");
    SceneObject* alternate = SceneObject::Create("Alternate");
    // The empty reference shows that missing objects in a configuration are passed over.
    user->PrimaryConfigSceneObjects() = {Ref<SceneObject>(primary), Ref<SceneObject>()};
    user->AlternateConfigSceneObjects() = {Ref<SceneObject>(alternate)};
    user->SetUsingPrimaryConfig(true);
    EXPECT_TRUE(primary->activeSelf());
    EXPECT_FALSE(alternate->activeSelf());
    user->SetUsingPrimaryConfig(false);
    EXPECT_FALSE(primary->activeSelf());
    EXPECT_TRUE(alternate->activeSelf());
}

TEST_F(TextureCacheTest, ARendererShowsThePictureAsItsMaterialsMainTexture) {
    // A user with a renderer: the base's two hooks are what a 3D look overrides.
    class RendererUser : public TextureCacheUser {
    public:
        // Null until the test sets the display, which therefore has to happen before the address
        // is given.
        SpriteDisplay* CachedTextureRenderer() override { return display; }
        SpriteDisplay* display = nullptr;
    };
    SceneObject* o = SceneObject::Create("Board");
    auto* user = o->AddComponent<RendererUser>();
    user->display = o->AddComponent<SpriteDisplay>();
    user->SetCachedTextureUrl(server.Url("/blue.png"));
    FinishDownloads();
    ASSERT_TRUE(user->display->material().mainTexture());
    // The downloaded picture is 5 wide, so this is the blue one.
    EXPECT_EQ(user->display->material().mainTexture()->width(), 5);
}

} // namespace
