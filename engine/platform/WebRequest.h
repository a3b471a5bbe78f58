#pragma once

#include "engine/core/Engine.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

// One HTTP exchange. Made on the main thread, sent by the worker, and completed on the main thread
// at the start of a frame: `done()` turns true and the callback runs there, never inside Send.
struct WebRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::string> headers; // "Name: value"
    std::string body;
    // The answer is refused (a network error) once it grows past this many bytes.
    size_t maxBytes = 8u << 20;
    double timeoutSeconds = 20.0;

    // Filled once done.
    bool networkError = false; // no answer, a refused link, a cut-off or oversize body, a timeout
    bool httpError = false;    // an answer, but not a 2xx one (redirects are not followed)
    long status = 0;
    std::string error; // what went wrong, for the log
    std::vector<uint8_t> received;

    bool done() const { return done_; }
    bool succeeded() const { return done_ && !networkError && !httpError; }
    std::string_view text() const { return {reinterpret_cast<const char*>(received.data()), received.size()}; }

private:
    friend class WebRequests;
    bool done_ = false;
};

// The engine's web requests: libcurl on one worker thread, results handed back on the main thread
// as the frame begins, so the game never waits for the network. Only https is sent; plain http is
// refused (see AllowPlainHttpToLoopback), as is every redirect.
class WebRequests : public EngineSystem {
public:
    using Callback = std::function<void(const WebRequest&)>;

    WebRequests();
    ~WebRequests() override;
    WebRequests(const WebRequests&) = delete;
    WebRequests& operator=(const WebRequests&) = delete;

    // The current engine's requests, added on first use.
    static WebRequests& Get();

    // Queues `request`; `done` runs on the main thread once it has an answer or has failed. A link
    // that is not allowed fails the same way, in the next frame, with the reason in `error`.
    std::shared_ptr<WebRequest> Send(WebRequest request, Callback done = {});
    // The requests sent and not yet delivered.
    size_t Pending() const;
    // Delivers what has finished; the host calls it at the start of each frame.
    void PollInput() override;

    // https links with a host; with the loopback allowance also http://127.0.0.1.
    static bool IsAllowedURL(std::string_view url);
    // For tests against a server of their own: lets plain http reach 127.0.0.1 (and nothing else).
    static void AllowPlainHttpToLoopback(bool allow);

private:
    struct Job {
        std::shared_ptr<WebRequest> request;
        Callback done;
        bool refused = false;
    };
    void Run();
    static void Perform(WebRequest& r, const std::atomic<bool>& stop);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::vector<Job> finished_;
    size_t inFlight_ = 0;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

} // namespace engine
