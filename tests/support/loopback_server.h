#pragma once

// A small web server of the test's own on 127.0.0.1 and an ephemeral port, started and stopped
// with the object. Each connection is read up to the end of its request head; the answer callback
// turns the requested path into the whole response, which is sent before the connection is closed.
// A callback that returns no response keeps the connection open, unanswered, until the server stops.
// Requests are counted by path.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Engine::Testing {

class LoopbackServer {
public:
    /// The response for a path, or none to hold the connection unanswered.
    using AnswerFunction = std::function<std::optional<std::string>(const std::string& path)>;

    /// An HTTP/1.1 response that closes the connection; `headers` are whole lines ending in "\r\n".
    static std::string Response(std::string_view status, std::string_view headers, std::string_view body,
                                bool withLength = true) {
        std::string response =
            "HTTP/1.1 " + std::string(status) + "\r\nConnection: close\r\n" + std::string(headers);
        if (withLength)
            response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        return response + "\r\n" + std::string(body);
    }

    explicit LoopbackServer(AnswerFunction answer) : answer_(std::move(answer)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
            ::pipe2(stop_, O_CLOEXEC) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        if (thread_.joinable()) {
            char wake = 1;
            [[maybe_unused]] auto written = ::write(stop_[1], &wake, 1);
            thread_.join();
        }
        for (int fd : {listener_, stop_[0], stop_[1]})
            if (fd >= 0)
                ::close(fd);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool Running() const { return thread_.joinable(); }
    std::string Url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }
    int Requests(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto it = counts_.find(path);
        return it == counts_.end() ? 0 : it->second;
    }

private:
    void Serve() {
        std::vector<int> held;
        for (;;) {
            pollfd waits[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN))
                break;
            int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::string request;
            char buffer[2048];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
                pollfd wait{client, POLLIN, 0};
                if (::poll(&wait, 1, 5000) <= 0)
                    break;
                ssize_t count = ::read(client, buffer, sizeof buffer);
                if (count <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(count));
            }
            // "GET /path HTTP/1.1"
            const size_t start = request.find(' ') + 1;
            const std::string path = request.substr(start, request.find(' ', start) - start);
            {
                std::lock_guard lock(mutex_);
                ++counts_[path];
            }
            std::optional<std::string> response = answer_(path);
            if (!response) {
                held.push_back(client);
                continue;
            }
            for (size_t done = 0; done < response->size();) {
                ssize_t count = ::send(client, response->data() + done, response->size() - done, MSG_NOSIGNAL);
                if (count <= 0)
                    break;
                done += static_cast<size_t>(count);
            }
            ::close(client);
        }
        for (int fd : held)
            ::close(fd);
    }

    AnswerFunction answer_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, int> counts_;
    std::thread thread_;
};

} // namespace Engine::Testing
