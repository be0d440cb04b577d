#pragma once
// Web download of pictures by address. Downloads run in the background; their results reach the
// main thread only in PollDownloads, which the frame loop calls once a frame.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/result.h"

namespace Engine {

/// What to download and within which limits.
struct DownloadRequest {
    std::string url;                          ///< an http or https address
    std::chrono::milliseconds timeout{10000}; ///< for the whole transfer, redirects included
    std::size_t maxBytes = 16 * 1024 * 1024;  ///< a larger body fails the download
    int maxRedirects = 5;                     ///< redirects followed before failing
};

/// One download as the main thread sees it: pending until PollDownloads delivers its outcome.
class WebDownload {
public:
    explicit WebDownload(std::string url) : url_(std::move(url)) {}

    /// The address asked for.
    const std::string& Url() const { return url_; }
    /// True once the outcome has been delivered.
    bool IsDone() const { return done_; }
    /// True when done without an error.
    bool Succeeded() const { return done_ && error_.empty(); }
    /// Why the download failed; empty while pending or after success.
    const std::string& Error() const { return error_; }
    /// The downloaded body; empty until success.
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

    /// Records the outcome; called only by download services while they deliver results.
    void Finish(PlatformResult<std::vector<std::uint8_t>> outcome);

private:
    std::string url_;
    std::vector<std::uint8_t> bytes_;
    std::string error_;
    bool done_ = false;
};

/// Called on the main thread, inside PollDownloads, when a download has its outcome.
using DownloadCallback = std::function<void(const WebDownload& download)>;

/// Checks that `url` is an address the app may download from: http or https with a host. Opens
/// libcurl (its address parser) at the first call; fails when libcurl is not installed.
PlatformStatus CheckDownloadAddress(std::string_view url);

/// Starts downloads and delivers their outcomes.
class DownloadService {
public:
    virtual ~DownloadService() = default;
    /// Starts downloading; never blocks. An address that CheckDownloadAddress refuses fails too, with
    /// its outcome delivered like any other.
    virtual std::shared_ptr<WebDownload> StartDownload(DownloadRequest request,
                                                       DownloadCallback onDone = {}) = 0;
    /// Delivers every outcome that arrived since the last call: marks the download done, then calls
    /// its callback. Called once a frame on the main thread; failures are logged here.
    virtual void PollDownloads() = 0;
};

/// Downloads with libcurl on one worker thread, started with the first download. libcurl is not
/// linked: the first download opens it (`curlSoname`, else the system's libcurl.so.4); when it
/// cannot be opened every download fails with an error that says so. Downloads still running
/// when this is destroyed are abandoned and never finish.
class DesktopDownloads final : public DownloadService {
public:
    explicit DesktopDownloads(std::string curlSoname = {});
    ~DesktopDownloads() override;
    DesktopDownloads(const DesktopDownloads&) = delete;
    DesktopDownloads& operator=(const DesktopDownloads&) = delete;

    std::shared_ptr<WebDownload> StartDownload(DownloadRequest request,
                                               DownloadCallback onDone = {}) override;
    void PollDownloads() override;

    /// Blocks until every started download has an outcome waiting for PollDownloads, or `limit` has
    /// passed; true in the first case. For shutdown and tests.
    bool WaitUntilFinished(std::chrono::milliseconds limit);

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

/// Downloads answered by a test or a headless script; nothing touches the network.
class TestDownloads final : public DownloadService {
public:
    std::shared_ptr<WebDownload> StartDownload(DownloadRequest request,
                                               DownloadCallback onDone = {}) override;
    void PollDownloads() override;

    /// Answers the oldest pending download of `url` with `bytes`, delivered at the next PollDownloads;
    /// false when none is pending.
    bool Respond(std::string_view url, std::vector<std::uint8_t> bytes);
    /// Fails the oldest pending download of `url` with `error`; false when none is pending.
    bool Fail(std::string_view url, std::string error);

    /// Every address started so far, in order, refused ones included.
    const std::vector<std::string>& RequestedUrls() const { return requestedUrls_; }
    /// How many downloads wait for an answer.
    std::size_t PendingCount() const { return pending_.size(); }

private:
    struct Entry {
        std::shared_ptr<WebDownload> download;
        DownloadCallback onDone;
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    std::vector<Entry> pending_;
    std::vector<Entry> answered_;
    std::vector<std::string> requestedUrls_;
};

} // namespace Engine
