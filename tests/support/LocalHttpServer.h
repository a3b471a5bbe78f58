#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test {

// A plain-http server on a free port of 127.0.0.1, run by a test on a thread of its own. It serves
// canned answers by path and keeps every request it received, so a test can check what the game
// sent rather than what it says it sent.
class LocalHttpServer {
public:
    struct Received {
        std::string method, path, body;
        std::map<std::string, std::string> headers;
    };
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/octet-stream";
        // Announce the full body but send only this many bytes, then hang up (a cut-off download).
        long cutAfter = -1;
    };

    LocalHttpServer();
    ~LocalHttpServer();

    // "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path = "") const;
    void Serve(const std::string& path, Answer answer);
    // Every method on `path` answers with 204 and no body unless served otherwise.
    std::vector<Received> Requests() const;
    std::vector<Received> Requests(const std::string& path) const;
    void ClearRequests();

    // Down and up again on the same port (the network going away and coming back).
    void Stop();
    void Start();
    bool running() const { return running_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    bool running_ = false;
};

} // namespace test
