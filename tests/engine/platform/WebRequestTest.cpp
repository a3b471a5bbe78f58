/*
 * Sends requests to a local HTTP server and checks what the caller gets back. Send only starts a
 * request; its outcome and callback are delivered while engine frames run, so the tests pump
 * frames through Await before they read a result. Plain http to the local server depends on a
 * process-wide switch, which the fixture turns on and afterwards off again.
 */
#include "engine/core/Engine.h"
#include "engine/platform/WebRequest.h"
#include "support/LocalHttpServer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace engine;

namespace {

class WebRequestTest : public ::testing::Test {
protected:
    WebRequestTest() { WebRequests::AllowPlainHttpToLoopback(true); }
    ~WebRequestTest() override { WebRequests::AllowPlainHttpToLoopback(false); }

    // Runs frames until `request` is delivered (or a few seconds pass).
    void Await(const std::shared_ptr<WebRequest>& request) {
        // Each round sleeps at least 1 ms, so a request that never finishes fails the test after 5
        // seconds or more instead of hanging it. The frames run on the calling thread, which is
        // where delivery is expected.
        for (int i = 0; i < 5000 && !request->done(); ++i) {
            engine_.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(request->done());
    }
    std::shared_ptr<WebRequest> Get(const std::string& path, size_t maxBytes = 1u << 20) {
        WebRequest r;
        r.url = server_.Url(path);
        r.maxBytes = maxBytes;
        auto sent = WebRequests::Get().Send(std::move(r));
        Await(sent);
        return sent;
    }

    Engine engine_;
    test::LocalHttpServer server_;
};

TEST_F(WebRequestTest, TheAnswerArrivesOnTheMainThreadInALaterFrame) {
    server_.Serve("/hello", {200, "hi there"});
    bool called = false;
    std::thread::id caller;
    WebRequest r;
    r.url = server_.Url("/hello");
    // The callback refers to locals of this test, so it has to be delivered before they go out of
    // scope. It sets them without a lock because it runs on this same thread, as checked below.
    auto sent = WebRequests::Get().Send(std::move(r), [&](const WebRequest& done) {
        called = true;
        caller = std::this_thread::get_id();
        EXPECT_EQ(done.text(), "hi there");
    });
    EXPECT_FALSE(called) << "never inside Send";
    Await(sent);
    EXPECT_TRUE(called);
    EXPECT_EQ(caller, std::this_thread::get_id());
    EXPECT_TRUE(sent->succeeded());
    EXPECT_EQ(sent->status, 200);
}

TEST_F(WebRequestTest, APostCarriesItsBodyAndHeaders) {
    WebRequest r;
    r.method = "POST";
    r.url = server_.Url("/events");
    r.body = R"({"name":"x"})";
    r.headers = {"Content-Type: application/json"};
    auto sent = WebRequests::Get().Send(std::move(r));
    Await(sent);
    // No answer was set up for /events, so the test looks at what the server received and not at
    // the status.
    auto got = server_.Requests("/events");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].body, R"({"name":"x"})");
    EXPECT_EQ(got[0].headers["Content-Type"], "application/json");
}

TEST_F(WebRequestTest, FailuresAreToldApart) {
    server_.Serve("/missing", {404, "no"});
    server_.Serve("/moved", {302, ""});
    server_.Serve("/big", {200, std::string(5000, 'x')});
    server_.Serve("/cut", {200, std::string(5000, 'x'), "application/octet-stream", 1000});
    // A complete answer with an unwanted status is an http error, and a 302 counts as one. Going
    // over the cap, 5000 bytes against 4096, is a network error. The cap for /cut is 1 MiB, so
    // size cannot be what fails that one.
    struct Case {
        const char* path;
        bool network, http;
        size_t cap;
    } cases[] = {{"/missing", false, true, 4096},
                 {"/moved", false, true, 4096},
                 {"/big", true, false, 4096},
                 {"/cut", true, false, 1u << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = Get(c.path, c.cap);
        EXPECT_EQ(r->networkError, c.network) << r->error;
        EXPECT_EQ(r->httpError, c.http) << r->error;
        EXPECT_FALSE(r->succeeded());
        if (c.network) {
            EXPECT_TRUE(r->received.empty()) << "nothing half-received is handed on";
        }
    }
    server_.Stop();
    // The path that gave an http error above gives a network error once the server is gone.
    auto down = Get("/missing");
    EXPECT_TRUE(down->networkError);
}

TEST_F(WebRequestTest, OnlyHttpsLeavesTheMachine) {
    WebRequests::AllowPlainHttpToLoopback(false);
    EXPECT_FALSE(WebRequests::IsAllowedURL(server_.Url("/hello"))) << "plain http only with the test allowance";
    EXPECT_FALSE(WebRequests::IsAllowedURL("http://example.com/"));
    EXPECT_FALSE(WebRequests::IsAllowedURL("ftp://example.com/"));
    EXPECT_FALSE(WebRequests::IsAllowedURL("file:///etc/passwd"));
    EXPECT_FALSE(WebRequests::IsAllowedURL("https://"));
    EXPECT_FALSE(WebRequests::IsAllowedURL("https://user@evil.example/"));
    EXPECT_FALSE(WebRequests::IsAllowedURL("https://a.example/ b"));
    EXPECT_TRUE(WebRequests::IsAllowedURL("https://cdn.example.com/x.zip"));
    // Even with the allowance the whole host must match: the next two only begin with a loopback
    // name or address.
    WebRequests::AllowPlainHttpToLoopback(true);
    EXPECT_FALSE(WebRequests::IsAllowedURL("http://localhost.evil.example:80/"));
    EXPECT_FALSE(WebRequests::IsAllowedURL("http://127.0.0.1.evil.example/"));

    WebRequests::AllowPlainHttpToLoopback(false);
    WebRequest r;
    r.url = server_.Url("/hello");
    auto refused = WebRequests::Get().Send(std::move(r));
    // A refused request still becomes done as frames run, so callers can wait for it like one that
    // was sent.
    Await(refused);
    EXPECT_TRUE(refused->networkError);
    EXPECT_TRUE(server_.Requests().empty()) << "a refused link sends nothing";
}

} // namespace
