/*
 * Answers HTTP requests on a background thread while the test thread sets answers and reads what
 * arrived. Requests pass through Impl::Handle, which records them and looks up the answer by path
 * under the mutex the test-side methods also take. Answers and records live outside the httplib
 * server object, so they survive Stop and Start, as does the port.
 */
#include "support/LocalHttpServer.h"

#include <httplib.h>
#include <chrono>
#include <thread>

namespace test {

struct LocalHttpServer::Impl {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    mutable std::mutex mutex;
    std::map<std::string, Answer> answers;
    std::vector<Received> received;

    void Handle(const httplib::Request& req, httplib::Response& res) {
        Answer answer;
        bool known = false;
        {
            // Held only to record and look up; the answer is copied out, so Serve may replace it
            // while the response is built.
            std::lock_guard lock(mutex);
            Received r{req.method, req.path, req.body, {}};
            // A header name sent more than once keeps just the last value visited.
            for (const auto& [k, v] : req.headers)
                r.headers[k] = v;
            received.push_back(std::move(r));
            if (auto it = answers.find(req.path); it != answers.end()) {
                answer = it->second;
                known = true;
            }
        }
        if (!known) {
            res.status = 204;
            return;
        }
        res.status = answer.status;
        if (answer.cutAfter < 0) {
            res.set_content(answer.body, answer.contentType);
            return;
        }
        // The provider runs after Handle returns, so it shares ownership of the body.
        auto body = std::make_shared<std::string>(answer.body);
        size_t cut = static_cast<size_t>(answer.cutAfter);
        res.set_content_provider(body->size(), answer.contentType,
                                 [body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                     // With 1000 bytes and cutAfter 300, the first call sends 300
                                     // and the next, at offset 300, ends the connection short of
                                     // the announced length.
                                     if (offset >= cut) return false; // hang up
                                     sink.write(body->data() + offset, cut - offset);
                                     return true;
                                 });
    }
};

LocalHttpServer::LocalHttpServer() : impl_(std::make_unique<Impl>()) { Start(); }

LocalHttpServer::~LocalHttpServer() { Stop(); }

void LocalHttpServer::Start() {
    if (running_) return;
    impl_->server = std::make_unique<httplib::Server>();
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->Handle(req, res); };
    impl_->server->Get(".*", handler);
    impl_->server->Post(".*", handler);
    impl_->server->Put(".*", handler);
    // Port 0 means not yet bound: the system picks one, and later starts reuse it so earlier URLs
    // stay valid.
    if (port_ == 0)
        port_ = impl_->server->bind_to_any_port("127.0.0.1");
    else
        impl_->server->bind_to_port("127.0.0.1", port_);
    impl_->thread = std::thread([s = impl_->server.get()] { s->listen_after_bind(); });
    // Waits for up to 2000 one-millisecond sleeps, so that a request or Stop straight after finds
    // the server listening.
    for (int i = 0; i < 2000 && !impl_->server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    running_ = true;
}

void LocalHttpServer::Stop() {
    if (!running_) return;
    // Stopping ends the listen call, which lets join return; only then may the server that thread
    // uses be destroyed.
    impl_->server->stop();
    impl_->thread.join();
    impl_->server.reset();
    running_ = false;
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LocalHttpServer::Serve(const std::string& path, Answer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->answers[path] = std::move(answer);
}

std::vector<LocalHttpServer::Received> LocalHttpServer::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

std::vector<LocalHttpServer::Received> LocalHttpServer::Requests(const std::string& path) const {
    std::vector<Received> out;
    // Moves out of the copy Requests() returned, leaving the stored records whole.
    for (Received& r : Requests())
        if (r.path == path) out.push_back(std::move(r));
    return out;
}

void LocalHttpServer::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->received.clear();
}

} // namespace test
