#include "engine/platform/web_download.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/internal/curl_library.h"

namespace Engine {
namespace {

using PlatformInternal::CurlLibrary;
using CurlPointer = std::shared_ptr<const CurlLibrary>;

// Owns a parsed address.
struct UrlHandle {
    // Must stay declared before `url`, whose initializer calls through it.
    const CurlLibrary& curl;
    // Null when libcurl cannot allocate the handle, so users of this struct test it before
    // parsing.
    CURLU* url = curl.url();
    explicit UrlHandle(const CurlLibrary& library) : curl(library) {}
    ~UrlHandle() { curl.url_cleanup(url); }
    UrlHandle(const UrlHandle&) = delete;
    UrlHandle& operator=(const UrlHandle&) = delete;

    // Returns an empty string both for a part the address lacks and for a failed read. libcurl
    // allocates the text, so it is copied and then released with libcurl's own free function.
    std::string Part(CURLUPart part) const {
        char* text = nullptr;
        if (curl.url_get(url, part, &text, 0) != CURLUE_OK || !text)
            return {};
        std::string result(text);
        curl.free_string(text);
        return result;
    }
};

// The address as it may appear in the log: without user name, password, query or fragment, which
// can carry secrets.
std::string AddressForLog(const CurlLibrary* curl, std::string_view address) {
    if (!curl)
        return "(an address)";
    UrlHandle handle(*curl);
    if (!handle.url || curl->url_set(handle.url, CURLUPART_URL, std::string(address).c_str(),
                                     CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return "(a malformed address)";
    std::string port = handle.Part(CURLUPART_PORT);
    return handle.Part(CURLUPART_SCHEME) + "://" + handle.Part(CURLUPART_HOST) +
           (port.empty() ? "" : ":" + port) + handle.Part(CURLUPART_PATH);
}

void LogFailure(const CurlLibrary* curl, const WebDownload& download) {
    Log::Error("[Platform] [Download] " + AddressForLog(curl, download.Url()) + ": " + download.Error());
}

// Checks in order: parse, scheme, host. Each failure returns its own message, which ends up as the
// download's error text.
PlatformStatus CheckAddress(const CurlLibrary& curl, std::string_view url) {
    if (url.empty())
        return PlatformError{"no address given"};
    UrlHandle handle(curl);
    if (!handle.url)
        return PlatformError{"out of memory"};
    // Any scheme is parsed, so that a refusal can say which one it was.
    if (curl.url_set(handle.url, CURLUPART_URL, std::string(url).c_str(), CURLU_NON_SUPPORT_SCHEME) !=
        CURLUE_OK)
        return PlatformError{"not a valid web address"};
    std::string scheme = handle.Part(CURLUPART_SCHEME);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (scheme != "http" && scheme != "https")
        return PlatformError{"only http and https addresses are downloaded, not " + scheme};
    if (handle.Part(CURLUPART_HOST).empty())
        return PlatformError{"the address names no host"};
    return PlatformStatus::Ok();
}

// The process's libcurl when it is installed (opened by the first call), else null.
const CurlLibrary* SharedCurlOrNull() {
    auto shared = CurlLibrary::Shared();
    return shared ? shared->get() : nullptr;
}

} // namespace

// Sets the final state that the accessors read. Succeeded() takes an empty error to mean success,
// so a failure without a message is given a default text.
void WebDownload::Finish(PlatformResult<std::vector<std::uint8_t>> outcome) {
    done_ = true;
    if (outcome.ok()) {
        bytes_ = std::move(outcome).value();
        error_.clear();
    } else {
        bytes_.clear();
        error_ = outcome.error().empty() ? "download failed" : outcome.error();
    }
}

// The emptiness test comes first, so an empty address is refused without opening libcurl.
PlatformStatus CheckDownloadAddress(std::string_view url) {
    if (url.empty())
        return PlatformError{"no address given"};
    auto curl = CurlLibrary::Shared();
    if (!curl)
        return PlatformError{curl.error()};
    return CheckAddress(**curl, url);
}

// ---------------------------------------------------------------------------------------------
// DesktopDownloads

struct DesktopDownloads::Worker {
    // One download on its way through the threads. It is held by unique_ptr and only the pointer
    // moves between lists, so its address stays fixed. libcurl relies on that: it keeps raw
    // pointers to the job and its error buffer until the easy handle is cleaned up.
    struct Job {
        // Main-thread side: only touched while the job is in a main-thread list.
        std::shared_ptr<WebDownload> download;
        DownloadCallback onDone;
        // Worker side.
        DownloadRequest request;
        CURL* easy = nullptr;
        std::vector<std::uint8_t> body;
        // Set by Write, so that End can tell an oversized body from an ordinary write error.
        bool tooLarge = false;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        // The outcome, read by the main thread once the job is in `finished`.
        bool failed = false;
        std::string error;
    };

    // Opened at the first download; null until then, and when it cannot be opened.
    CurlPointer curl;
    std::string curlError;
    // Opening is attempted once. After a failure, later downloads fail at once with the remembered
    // `curlError`.
    bool curlTried = false;
    std::string soname; // empty: the process's libcurl
    CURLM* multi = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable finishedChanged;
    // Guarded by `mutex`:
    std::deque<std::unique_ptr<Job>> incoming;
    std::deque<std::unique_ptr<Job>> finished;
    // Jobs given to the worker that have not reached `finished` yet. Refused addresses are not
    // counted.
    std::size_t inFlight = 0;
    bool stopping = false;
    // Worker thread only; handed to the main thread after join.
    std::vector<std::unique_ptr<Job>> active;

    // Opens libcurl at the first download, on the main thread; false (and `curlError` set) when it
    // cannot be used.
    bool OpenCurl() {
        if (!curlTried) {
            curlTried = true;
            auto opened = soname.empty() ? CurlLibrary::Shared() : CurlLibrary::Open({soname});
            if (!opened) {
                curlError = opened.error();
            } else {
                curl = *opened;
                multi = curl->multi_init();
                if (!multi)
                    curlError = "the downloader could not be set up";
            }
        }
        // Both are needed: libcurl may have opened while its multi handle could not be created.
        return curl && multi;
    }

    // libcurl's body callback, run on the worker thread inside multi_perform. It is static because
    // libcurl takes a plain function pointer; the job arrives through `user`.
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* job = static_cast<Job*>(user);
        size_t bytes = size * count;
        // Counts what has really arrived, so the limit holds even when the server announces no
        // size. A body of exactly maxBytes passes: with a limit of 100 and 90 stored, 10 more are
        // accepted and 11 are refused.
        if (job->body.size() + bytes > job->request.maxBytes) {
            job->tooLarge = true;
            return 0; // anything but `bytes` makes the transfer stop
        }
        job->body.insert(job->body.end(), reinterpret_cast<std::uint8_t*>(data),
                         reinterpret_cast<std::uint8_t*>(data) + bytes);
        return bytes;
    }

    // Sets up the easy handle and adds it to the multi handle. On false the caller must still call
    // End, because the easy handle may already exist.
    bool Begin(Job& job) {
        job.easy = curl->easy_init();
        if (!job.easy)
            return false;
        const DownloadRequest& request = job.request;
        // libcurl reads a timeout of 0 as no limit of that kind, so zero and negative requests
        // become 1 ms.
        long timeout = std::max<long>(1, static_cast<long>(request.timeout.count()));
        curl->easy_setopt(job.easy, CURLOPT_URL, request.url.c_str());
        // Redirects may not lead anywhere but the web either.
        curl->easy_setopt(job.easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl->easy_setopt(job.easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl->easy_setopt(job.easy, CURLOPT_FOLLOWLOCATION, 1L);
        // A negative count would mean unlimited redirects to libcurl; clamping it to 0 allows
        // none.
        curl->easy_setopt(job.easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, request.maxRedirects)));
        curl->easy_setopt(job.easy, CURLOPT_TIMEOUT_MS, timeout);
        curl->easy_setopt(job.easy, CURLOPT_CONNECTTIMEOUT_MS, timeout);
        // Signals cannot be used for timeouts off the main thread.
        curl->easy_setopt(job.easy, CURLOPT_NOSIGNAL, 1L);
        // Makes an HTTP status of 400 or above a failure instead of delivering the error page as
        // the body.
        curl->easy_setopt(job.easy, CURLOPT_FAILONERROR, 1L);
        curl->easy_setopt(job.easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
        curl->easy_setopt(job.easy, CURLOPT_ACCEPT_ENCODING, "");
        curl->easy_setopt(job.easy, CURLOPT_USERAGENT, "OrvalePlay");
        curl->easy_setopt(job.easy, CURLOPT_WRITEFUNCTION, &Write);
        curl->easy_setopt(job.easy, CURLOPT_WRITEDATA, &job);
        curl->easy_setopt(job.easy, CURLOPT_ERRORBUFFER, job.errorBuffer);
        // Lets Run get from a finished easy handle back to its job.
        curl->easy_setopt(job.easy, CURLOPT_PRIVATE, &job);
        return curl->multi_add_handle(multi, job.easy) == CURLM_OK;
    }

    // Records the outcome and releases the easy handle. A stop forced by Write reaches here as a
    // general write error, so the size test comes first and gives the clearer message.
    void End(Job& job, CURLcode code) {
        if (job.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            job.failed = true;
            job.error = "larger than " + std::to_string(job.request.maxBytes) + " bytes";
        } else if (code != CURLE_OK) {
            job.failed = true;
            job.error =
                job.errorBuffer[0] ? std::string(job.errorBuffer) : std::string(curl->easy_strerror(code));
        }
        if (job.easy) {
            // The handle must leave the multi handle before it is cleaned up.
            curl->multi_remove_handle(multi, job.easy);
            curl->easy_cleanup(job.easy);
            job.easy = nullptr;
        }
    }

    // Queuing the job and lowering the count happen under one lock, so whoever sees inFlight at 0
    // also finds the job in `finished`.
    void Finish(std::unique_ptr<Job> job) {
        std::lock_guard lock(mutex);
        finished.push_back(std::move(job));
        --inFlight;
        finishedChanged.notify_all();
    }

    // The worker loop: take new jobs, start them, advance all transfers, collect the completed
    // ones, sleep. The lock is held only to read the flag and swap the queue, so StartDownload
    // does not wait for network work.
    void Run() {
        for (;;) {
            std::deque<std::unique_ptr<Job>> started;
            {
                std::lock_guard lock(mutex);
                if (stopping)
                    break;
                started.swap(incoming);
            }
            for (auto& job : started) {
                if (!Begin(*job)) {
                    End(*job, CURLE_OUT_OF_MEMORY);
                    job->failed = true;
                    // Replaces the out-of-memory text that End just recorded, since the start can
                    // fail for other reasons too.
                    job->error = "cannot start the transfer";
                    Finish(std::move(job));
                    continue;
                }
                active.push_back(std::move(job));
            }

            int running = 0;
            curl->multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl->multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Job* done = nullptr;
                curl->easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
                // Copied now because End removes the handle, after which libcurl's message is no
                // longer valid.
                CURLcode code = message->data.result;
                auto found = std::find_if(active.begin(), active.end(),
                                          [done](const auto& job) { return job.get() == done; });
                if (found == active.end())
                    continue;
                // Ownership is taken out before the erase, which would otherwise leave only an
                // empty pointer to drop.
                std::unique_ptr<Job> job = std::move(*found);
                active.erase(found);
                End(*job, code);
                Finish(std::move(job));
            }
            // Sleeps until a transfer can go on, a timeout is due or the main thread wakes us.
            curl->multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // On shutdown the transfers are cut off but not passed to Finish, so their callbacks do
        // not run. The jobs stay in `active` for the destructor.
        for (auto& job : active)
            End(*job, CURLE_ABORTED_BY_CALLBACK);
    }
};

DesktopDownloads::DesktopDownloads(std::string curlSoname) : worker_(std::make_unique<Worker>()) {
    worker_->soname = std::move(curlSoname);
}

// Order matters: set the flag, wake the worker, join, and only then touch `active` and the multi
// handle, which the worker uses until it exits. Outcomes still waiting in `finished` are dropped
// without a callback.
DesktopDownloads::~DesktopDownloads() {
    // A running thread implies that libcurl opened, because StartDownload starts it only after
    // OpenCurl succeeded.
    if (worker_->thread.joinable()) {
        {
            std::lock_guard lock(worker_->mutex);
            worker_->stopping = true;
        }
        worker_->curl->multi_wakeup(worker_->multi);
        worker_->thread.join();
    }
    // Jobs are destroyed here, on the main thread, since their callbacks belong to it.
    worker_->active.clear();
    if (worker_->multi)
        worker_->curl->multi_cleanup(worker_->multi);
}

std::shared_ptr<WebDownload> DesktopDownloads::StartDownload(DownloadRequest request,
                                                             DownloadCallback onDone) {
    // The address is copied here, before `request` is moved into the job.
    auto download = std::make_shared<WebDownload>(request.url);
    auto job = std::make_unique<Worker::Job>();
    job->download = download;
    job->onDone = std::move(onDone);
    job->request = std::move(request);

    PlatformStatus allowed = worker_->OpenCurl() ? CheckAddress(*worker_->curl, job->request.url)
                                                 : PlatformStatus(PlatformError{worker_->curlError});
    // The callback is not run from here. The refusal waits for PollDownloads, so the caller
    // already holds the returned download when it is told.
    if (!allowed) {
        job->failed = true;
        job->error = allowed.error();
        std::lock_guard lock(worker_->mutex);
        worker_->finished.push_back(std::move(job));
        return download;
    }
    {
        std::lock_guard lock(worker_->mutex);
        worker_->incoming.push_back(std::move(job));
        ++worker_->inFlight;
    }
    if (!worker_->thread.joinable())
        worker_->thread = std::thread([worker = worker_.get()] { worker->Run(); });
    // A wakeup sent while the worker is not yet polling makes its next poll return at once, so the
    // new job is not left waiting for the poll's one-second limit.
    worker_->curl->multi_wakeup(worker_->multi);
    return download;
}

void DesktopDownloads::PollDownloads() {
    std::deque<std::unique_ptr<Worker::Job>> delivered;
    {
        std::lock_guard lock(worker_->mutex);
        // Taken out under the lock and delivered without it. A callback may start another
        // download, which locks the same mutex and would deadlock otherwise; an outcome added
        // meanwhile waits for the next call.
        delivered.swap(worker_->finished);
    }
    for (auto& job : delivered) {
        if (job->failed)
            job->download->Finish(PlatformError{job->error});
        else
            job->download->Finish(std::move(job->body));
        if (!job->download->Succeeded())
            LogFailure(worker_->curl.get(), *job->download);
        if (job->onDone)
            job->onDone(*job->download);
    }
}

// Returns at once when nothing is in flight. It delivers nothing itself, so PollDownloads must
// follow before the downloads count as done.
bool DesktopDownloads::WaitUntilFinished(std::chrono::milliseconds limit) {
    std::unique_lock lock(worker_->mutex);
    return worker_->finishedChanged.wait_for(lock, limit, [this] { return worker_->inFlight == 0; });
}

// ---------------------------------------------------------------------------------------------
// TestDownloads

std::shared_ptr<WebDownload> TestDownloads::StartDownload(DownloadRequest request, DownloadCallback onDone) {
    // Recorded before the check, so refused addresses are listed as well.
    requestedUrls_.push_back(request.url);
    auto download = std::make_shared<WebDownload>(request.url);
    PlatformStatus allowed = CheckDownloadAddress(request.url);
    if (!allowed)
        answered_.push_back({download, std::move(onDone), {}, allowed.error()});
    else
        pending_.push_back({download, std::move(onDone), {}, {}});
    return download;
}

// Moves the first match from pending to answered; no callback runs until PollDownloads. Two
// pending downloads of the same address need two answers.
bool TestDownloads::Respond(std::string_view url, std::vector<std::uint8_t> bytes) {
    auto found = std::find_if(pending_.begin(), pending_.end(),
                              [url](const Entry& entry) { return entry.download->Url() == url; });
    if (found == pending_.end())
        return false;
    found->bytes = std::move(bytes);
    answered_.push_back(std::move(*found));
    pending_.erase(found);
    return true;
}

bool TestDownloads::Fail(std::string_view url, std::string error) {
    auto found = std::find_if(pending_.begin(), pending_.end(),
                              [url](const Entry& entry) { return entry.download->Url() == url; });
    if (found == pending_.end())
        return false;
    // PollDownloads reads an empty error as success, so an empty text is replaced here.
    found->error = error.empty() ? "download failed" : std::move(error);
    answered_.push_back(std::move(*found));
    pending_.erase(found);
    return true;
}

void TestDownloads::PollDownloads() {
    std::vector<Entry> delivered;
    // Swapped out first because a callback may start or answer downloads, which would add to
    // `answered_` during the loop. Delivery follows the order of the answers, not of the starts.
    delivered.swap(answered_);
    for (Entry& entry : delivered) {
        if (entry.error.empty())
            entry.download->Finish(std::move(entry.bytes));
        else
            entry.download->Finish(PlatformError{entry.error});
        if (!entry.download->Succeeded())
            LogFailure(SharedCurlOrNull(), *entry.download);
        if (entry.onDone)
            entry.onDone(*entry.download);
    }
}

} // namespace Engine
