#include "engine/platform/web_download.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "engine/core/log.h"
#include "test_support.h"
#include "tests/support/loopback_server.h"

namespace Engine {
namespace {

using namespace std::chrono_literals;
using PlatformTest::ScopedEnvironment;
using Testing::LoopbackServer;

// The test server's fixed answers by path; "/silent" is read and never answered until the server
// stops.
std::optional<std::string> Answer(const std::string& path) {
    if (path == "/silent")
        return std::nullopt;
    if (path == "/picture")
        return LoopbackServer::Response("200 OK", "Content-Type: image/png\r\n", "PICTURE-BYTES");
    if (path == "/empty")
        return LoopbackServer::Response("200 OK", "", "");
    if (path == "/missing")
        return LoopbackServer::Response("404 Not Found", "", "no such picture");
    if (path == "/large")
        return LoopbackServer::Response("200 OK", "", std::string(100, 'L'));
    if (path == "/large-unsized")
        return LoopbackServer::Response("200 OK", "", std::string(100000, 'U'), false);
    if (path == "/to-file")
        return LoopbackServer::Response("302 Found", "Location: file:///etc/passwd\r\n", "");
    if (path.starts_with("/redirect/")) {
        int left = std::stoi(path.substr(10));
        if (left == 0)
            return LoopbackServer::Response("200 OK", "", "ARRIVED");
        return LoopbackServer::Response("302 Found", "Location: /redirect/" + std::to_string(left - 1) + "\r\n", "");
    }
    return LoopbackServer::Response("500 Internal Server Error", "", "");
}

// A loopback port with nothing listening: bound once to learn a free number, then closed.
int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST(DownloadAddress, OnlyWebAddressesWithAHostAreAllowed) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"http://example.org/a.png", true},
        {"https://example.org/pictures/a.png?size=2", true},
        {"HTTPS://Example.org/a.png", true},
        {"http://127.0.0.1:8080/a.png", true},
        {"file:///etc/passwd", false},
        {"FILE:///etc/passwd", false},
        {"ftp://example.org/a.png", false},
        {"gopher://example.org/", false},
        {"javascript:alert(1)", false},
        {"data:image/png;base64,AAAA", false},
        {"example.org/a.png", false},
        {"http://", false},
        {"", false},
        {"not an address at all", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckDownloadAddress(c.url).ok(), c.allowed) << c.url;
}

struct DownloadFixture : ::testing::Test {
    // The test talks to its own loopback server only; a proxy from the environment would be in the way.
    ScopedEnvironment proxies[6] = {{"http_proxy", std::nullopt}, {"https_proxy", std::nullopt},
                                    {"HTTP_PROXY", std::nullopt}, {"HTTPS_PROXY", std::nullopt},
                                    {"ALL_PROXY", std::nullopt},  {"all_proxy", std::nullopt}};
    DesktopDownloads downloads;
    std::vector<std::string> delivered;

    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::ClearCapture();
    }
    std::shared_ptr<WebDownload> Start(DownloadRequest request) {
        return downloads.StartDownload(std::move(request), [this](const WebDownload& download) {
            delivered.push_back(download.Url() + (download.Succeeded() ? " ok" : " failed"));
        });
    }
    void Finish() {
        ASSERT_TRUE(downloads.WaitUntilFinished(20s));
        downloads.PollDownloads();
    }
};

TEST_F(DownloadFixture, RefusedAddressesFailAtTheNextPoll) {
    struct Case {
        const char* url;
        const char* error;
    };
    const Case cases[] = {
        {"file:///etc/passwd", "only http and https addresses are downloaded, not file"},
        {"ftp://example.org/a.png", "only http and https addresses are downloaded, not ftp"},
        {"data:,x", "not a valid web address"},
        {"", "no address given"},
    };
    for (const Case& c : cases) {
        auto download = Start({.url = c.url});
        EXPECT_FALSE(download->IsDone()) << "outcomes arrive only in PollDownloads";
        downloads.PollDownloads();
        EXPECT_TRUE(download->IsDone()) << c.url;
        EXPECT_FALSE(download->Succeeded()) << c.url;
        EXPECT_TRUE(download->Bytes().empty());
        EXPECT_EQ(download->Error(), c.error);
    }
    EXPECT_EQ(delivered.size(), std::size(cases));
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "[Download]"), static_cast<int>(std::size(cases)));
}

TEST_F(DownloadFixture, AnUnreachableHostFailsCleanly) {
    std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/a.png";
    auto download = Start({.url = url, .timeout = 2s});
    Finish();
    EXPECT_TRUE(download->IsDone());
    EXPECT_FALSE(download->Succeeded());
    EXPECT_FALSE(download->Error().empty());
    EXPECT_EQ(delivered, (std::vector<std::string>{url + " failed"}));
}

TEST_F(DownloadFixture, SecretsInTheAddressStayOutOfTheLog) {
    std::string url =
        "http://kid:s3cret@127.0.0.1:" + std::to_string(ClosedPort()) + "/a.png?token=t0ken#part";
    Start({.url = url, .timeout = 2s});
    Finish();
    ASSERT_EQ(Log::Captured().size(), 1u);
    const std::string& message = Log::Captured()[0].message;
    EXPECT_NE(message.find("127.0.0.1"), std::string::npos) << message;
    EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
    EXPECT_EQ(message.find("t0ken"), std::string::npos) << message;
}

TEST_F(DownloadFixture, NothingIsDeliveredBeforePolling) {
    LoopbackServer server(Answer);
    ASSERT_TRUE(server.Running());
    auto download = Start({.url = server.Url("/picture")});
    ASSERT_TRUE(downloads.WaitUntilFinished(20s));
    EXPECT_FALSE(download->IsDone());
    EXPECT_TRUE(delivered.empty());
    downloads.PollDownloads();
    EXPECT_TRUE(download->Succeeded()) << download->Error();
    downloads.PollDownloads();
    EXPECT_EQ(delivered.size(), 1u) << "each outcome is delivered once";
}

TEST_F(DownloadFixture, LoopbackAnswersGiveTheirOutcomes) {
    LoopbackServer server(Answer);
    ASSERT_TRUE(server.Running());
    struct Case {
        const char* path;
        DownloadRequest limits;
        bool succeeds;
        std::string bodyOrError; // the body on success, a part of the error otherwise
    };
    const Case cases[] = {
        {"/picture", {}, true, "PICTURE-BYTES"},
        {"/empty", {}, true, ""},
        {"/missing", {}, false, "404"},
        {"/large", {.maxBytes = 50}, false, "larger than 50 bytes"},
        {"/large", {.maxBytes = 100}, true, std::string(100, 'L')},
        {"/large-unsized", {.maxBytes = 1000}, false, "larger than 1000 bytes"},
        {"/redirect/3", {.maxRedirects = 3}, true, "ARRIVED"},
        {"/redirect/4", {.maxRedirects = 3}, false, "redirect"},
        {"/redirect/1", {.maxRedirects = 0}, false, "redirect"},
        {"/to-file", {}, false, "file"},
    };
    std::vector<std::shared_ptr<WebDownload>> started;
    // All at once: the worker runs them side by side.
    for (const Case& c : cases) {
        DownloadRequest request = c.limits;
        request.url = server.Url(c.path);
        started.push_back(Start(request));
    }
    Finish();
    ASSERT_EQ(delivered.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const WebDownload& download = *started[i];
        ASSERT_TRUE(download.IsDone()) << c.path;
        EXPECT_EQ(download.Succeeded(), c.succeeds) << c.path << ": " << download.Error();
        if (c.succeeds) {
            EXPECT_EQ(std::string(download.Bytes().begin(), download.Bytes().end()), c.bodyOrError) << c.path;
        } else {
            EXPECT_TRUE(download.Bytes().empty()) << c.path;
            std::string error = download.Error();
            std::transform(error.begin(), error.end(), error.begin(), ::tolower);
            EXPECT_NE(error.find(c.bodyOrError), std::string::npos) << c.path << ": " << download.Error();
        }
    }
}

TEST_F(DownloadFixture, AServerThatNeverAnswersTimesOut) {
    LoopbackServer server(Answer);
    ASSERT_TRUE(server.Running());
    auto download = Start({.url = server.Url("/silent"), .timeout = 200ms});
    Finish();
    EXPECT_FALSE(download->Succeeded());
    EXPECT_NE(download->Error().find("imed out"), std::string::npos) << download->Error();
}

TEST_F(DownloadFixture, CallbacksMayStartMoreDownloads) {
    LoopbackServer server(Answer);
    ASSERT_TRUE(server.Running());
    std::shared_ptr<WebDownload> second;
    downloads.StartDownload({.url = server.Url("/picture")}, [&](const WebDownload&) {
        second = downloads.StartDownload({.url = server.Url("/redirect/0")});
    });
    Finish();
    ASSERT_NE(second, nullptr);
    Finish();
    EXPECT_TRUE(second->Succeeded()) << second->Error();
    EXPECT_EQ(std::string(second->Bytes().begin(), second->Bytes().end()), "ARRIVED");
}

TEST(Downloads, ShuttingDownAbandonsRunningDownloads) {
    LoopbackServer server(Answer);
    ASSERT_TRUE(server.Running());
    bool called = false;
    std::shared_ptr<WebDownload> download;
    {
        DesktopDownloads downloads;
        download = downloads.StartDownload({.url = server.Url("/silent"), .timeout = 60s},
                                           [&](const WebDownload&) { called = true; });
        EXPECT_FALSE(downloads.WaitUntilFinished(50ms));
    }
    EXPECT_FALSE(called);
    EXPECT_FALSE(download->IsDone());
}

// libcurl is opened at the first download; on a machine without it every download fails with an
// error that names it, is logged like any failure, and nothing else goes wrong.
TEST(DesktopDownloadsWithoutLibcurl, EveryDownloadFailsWithAClearError) {
    Log::SetEchoToStderr(false);
    Log::ClearCapture();
    LoopbackServer server(Answer);
    ASSERT_TRUE(server.Running());
    DesktopDownloads downloads("liborvale-no-such-curl.so.4");
    std::vector<std::string> errors;
    auto record = [&](const WebDownload& download) { errors.push_back(download.Error()); };
    auto first = downloads.StartDownload({.url = server.Url("/picture")}, record);
    auto second = downloads.StartDownload({.url = server.Url("/picture")}, record);
    EXPECT_TRUE(downloads.WaitUntilFinished(0ms)) << "nothing is in flight";
    EXPECT_FALSE(first->IsDone()) << "outcomes arrive only in PollDownloads";
    downloads.PollDownloads();
    for (const auto& download : {first, second}) {
        EXPECT_TRUE(download->IsDone());
        EXPECT_FALSE(download->Succeeded());
        EXPECT_TRUE(download->Bytes().empty());
        EXPECT_NE(download->Error().find("libcurl"), std::string::npos) << download->Error();
        EXPECT_NE(download->Error().find("not installed"), std::string::npos) << download->Error();
    }
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(Log::CountContaining(LogLevel::Error, "[Download]"), 2);
    // The secrets rule holds without the address parser too.
    auto secret = downloads.StartDownload({.url = "http://kid:s3cret@127.0.0.1/a.png?token=t0ken"});
    downloads.PollDownloads();
    EXPECT_FALSE(secret->Succeeded());
    for (const auto& entry : Log::Captured())
        EXPECT_EQ(entry.message.find("s3cret"), std::string::npos) << entry.message;
}

TEST(TestDownloadsDouble, AnswersAsTheTestSays) {
    Log::SetEchoToStderr(false);
    TestDownloads downloads;
    std::vector<std::string> delivered;
    auto record = [&](const WebDownload& download) { delivered.push_back(download.Url()); };
    auto a = downloads.StartDownload({.url = "https://example.org/a.png"}, record);
    auto b = downloads.StartDownload({.url = "https://example.org/b.png"}, record);
    auto refused = downloads.StartDownload({.url = "file:///etc/passwd"}, record);
    EXPECT_EQ(downloads.PendingCount(), 2u);
    EXPECT_EQ(downloads.RequestedUrls().size(), 3u);

    EXPECT_TRUE(downloads.Respond("https://example.org/b.png", {7, 8}));
    EXPECT_TRUE(downloads.Fail("https://example.org/a.png", "unreachable"));
    EXPECT_FALSE(downloads.Respond("https://example.org/a.png", {}));
    EXPECT_TRUE(delivered.empty());

    downloads.PollDownloads();
    EXPECT_EQ(delivered, (std::vector<std::string>{"file:///etc/passwd", "https://example.org/b.png",
                                                   "https://example.org/a.png"}));
    EXPECT_EQ(b->Bytes(), (std::vector<std::uint8_t>{7, 8}));
    EXPECT_EQ(a->Error(), "unreachable");
    EXPECT_FALSE(refused->Succeeded());
}

} // namespace
} // namespace Engine
