/*
 * Runs Analytics against a local HTTP server and a temporary folder, covering the event queue and
 * the remotely configured values. Frames pass in real time so that the requests can be answered,
 * while the wall clock that ages the cache moves only when a test moves it. A restart is played by
 * dropping one Analytics and calling Start again, which reads the same folder. Events need
 * SetCollectionEnabled on each new instance before they are sent, and fetched values need Activate
 * before they are seen.
 */
#include "kits/analytics/Analytics.h"

#include "engine/core/Engine.h"
#include "engine/platform/WebRequest.h"
#include "support/LocalHttpServer.h"
#include "support/PostedEvents.h"
#include "support/RealTime.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using kits::Analytics;
using kits::FetchStatus;
using nlohmann::json;

namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    AnalyticsTest() {
        // A static switch that reaches beyond this fixture, so the destructor turns it off again.
        engine::WebRequests::AllowPlainHttpToLoopback(true);
        server_.Serve("/values",
                      {200, R"({"MainMenuInterstitial": false, "Greeting": "hi"})", "application/json"});
    }
    ~AnalyticsTest() override { engine::WebRequests::AllowPlainHttpToLoopback(false); }

    // Each call uses the same folder and addresses, so a second call finds what the first one
    // stored. Consent is left to the test. The clock reads a member of the fixture, so the result
    // must not outlive it.
    std::unique_ptr<Analytics> Start() {
        kits::AnalyticsSettings s;
        s.eventsUrl = server_.Url("/events");
        s.remoteConfigUrl = server_.Url("/values");
        s.folder = dir_ / "analytics";
        // Short delays, so that retries fit into a test that runs in real time.
        s.firstRetrySeconds = 0.05;
        s.maxRetrySeconds = 0.2;
        s.wallClock = [this] { return wall_; };
        auto a = std::make_unique<Analytics>(std::move(s));
        // The opposite of what the server sends, so the value read tells which source it came
        // from.
        a->SetDefaults({{"MainMenuInterstitial", true}});
        return a;
    }
    // Frames (in real time, for the worker) until `done` or two seconds.
    void RunUntil(Analytics& a, const std::function<bool()>& done, int frames = 2000) {
        // Running out of frames is not a failure here, so callers check the outcome themselves.
        test::RunInRealTime(
            [&] {
                engine_.RunFrames(1);
                a.Update();
            },
            done, frames);
    }
    void RunFor(Analytics& a, int frames) {
        RunUntil(
            a, [] { return false; }, frames);
    }
    std::vector<std::string> EventsReceived() const { return test::PostedEventNames(server_, "/events"); }
    size_t FetchesReceived() const { return server_.Requests("/values").size(); }

    engine::Engine engine_;
    test::TempDir dir_;
    test::LocalHttpServer server_;
    // Cache ages follow from this alone: adding 30 makes a value 30 seconds older, however long
    // the test really takes.
    double wall_ = 1'000'000.0;
};

TEST_F(AnalyticsTest, NothingIsRecordedOrSentBeforeConsent) {
    auto a = Start();
    // A refused event is dropped, not held back for later: it is missing from the list received
    // after consent.
    EXPECT_FALSE(a->LogEvent("Start_Level_1"));
    RunFor(*a, 30);
    EXPECT_TRUE(server_.Requests().empty());

    a->SetCollectionEnabled(true);
    EXPECT_TRUE(a->LogEvent("UserConsentAccept"));
    EXPECT_TRUE(a->LogEvent("Complete_Level_3"));
    EXPECT_FALSE(a->LogEvent("bad name; DROP")) << "names are plain words";
    RunUntil(*a, [&] { return a->queuedEvents() == 0; });
    EXPECT_EQ(EventsReceived(), (std::vector<std::string>{"UserConsentAccept", "Complete_Level_3"}));
    EXPECT_EQ(server_.Requests("/events")[0].headers["Content-Type"], "application/json");
}

TEST_F(AnalyticsTest, TheQueueOutlivesARestartWhileTheServerIsDown) {
    server_.Stop();
    {
        auto a = Start();
        a->SetCollectionEnabled(true);
        a->LogEvent("Start_Level_1");
        a->LogEvent("Fail_Level_1");
        RunFor(*a, 60); // several tries, backing off
        // A failed send takes nothing out of the queue.
        EXPECT_EQ(a->queuedEvents(), 2u);
        // No try still on its way when the game stops (it could reach the server once it is up).
        RunUntil(*a, [] { return engine::WebRequests::Get().Pending() == 0; });
    }
    server_.Start();
    auto again = Start();
    // Read before consent and before any Update, so the queue must be loaded on construction.
    EXPECT_EQ(again->queuedEvents(), 2u) << "kept on disk";
    again->SetCollectionEnabled(true);
    RunUntil(*again, [&] { return again->queuedEvents() == 0; });
    EXPECT_EQ(EventsReceived(), (std::vector<std::string>{"Start_Level_1", "Fail_Level_1"}));
    // Built while the previous instance is still alive, so the emptied queue must have been
    // written when the events were sent and not on shutdown.
    auto third = Start();
    EXPECT_EQ(third->queuedEvents(), 0u) << "sent events are gone from the file";
}

TEST_F(AnalyticsTest, AnEventKeepsItsIdAcrossRetriesAndRestarts) {
    // The collector answers 500 after taking the batch: the retry must be recognisable as a copy.
    server_.Serve("/events", {500, "", "text/plain"});
    {
        auto a = Start();
        a->SetCollectionEnabled(true);
        a->LogEvent("Start_Level_4");
        a->LogEvent("Start_Level_4");
        // Two sends with one instance cover the retry, and the next instance adds a third after
        // the restart.
        RunUntil(*a, [&] { return server_.Requests("/events").size() >= 2; });
        RunUntil(*a, [] { return engine::WebRequests::Get().Pending() == 0; });
    }
    server_.Serve("/events", {204, "", "text/plain"});
    auto again = Start();
    again->SetCollectionEnabled(true);
    RunUntil(*again, [&] { return again->queuedEvents() == 0; });

    auto ids = test::PostedEventIds(server_, "/events");
    ASSERT_GE(ids.size(), 6u) << "two events in each of at least three sends";
    EXPECT_NE(ids[0], ids[1]) << "two events of the same name are two events";
    // Every send carries both events in the same order, so even places repeat ids[0] and odd ones
    // ids[1]: ids[4] belongs to send 2 and must equal ids[0].
    for (size_t i = 2; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], ids[i % 2]) << "send " << i / 2 << " carries the first send's ids";
    // At least six events were posted but two names are expected, so the helper counts copies with
    // the same id once.
    EXPECT_EQ(EventsReceived(), (std::vector<std::string>{"Start_Level_4", "Start_Level_4"}));
}

TEST_F(AnalyticsTest, ASendThatFailsIsRetriedWhenTheNetworkReturns) {
    server_.Stop();
    auto a = Start();
    a->SetCollectionEnabled(true);
    a->LogEvent("Start_Level_2");
    // Long enough for a send to be tried with the server down. There is no restart here, so the
    // same instance has to recover.
    RunFor(*a, 20);
    server_.Start();
    RunUntil(*a, [&] { return a->queuedEvents() == 0; });
    EXPECT_EQ(EventsReceived(), (std::vector<std::string>{"Start_Level_2"}));
}

TEST_F(AnalyticsTest, RemoteValuesAreFetchedCachedAndAppliedOnTheNextStart) {
    {
        auto a = Start();
        EXPECT_TRUE(a->GetBool("MainMenuInterstitial")) << "the default";
        bool done = false;
        a->Fetch(60.0, [&](FetchStatus s) {
            done = true;
            EXPECT_EQ(s, FetchStatus::Success);
        });
        RunUntil(*a, [&] { return done; });
        ASSERT_TRUE(done);
        EXPECT_EQ(FetchesReceived(), 1u);
        EXPECT_TRUE(a->GetBool("MainMenuInterstitial")) << "fetched is not active yet";
        EXPECT_TRUE(a->Activate());
        EXPECT_FALSE(a->GetBool("MainMenuInterstitial"));

        // Inside the cache expiry the server is not asked again.
        wall_ += 30.0;
        done = false;
        a->Fetch(60.0, [&](FetchStatus s) {
            done = true;
            EXPECT_EQ(s, FetchStatus::Success);
        });
        RunUntil(*a, [&] { return done; });
        EXPECT_TRUE(done);
        EXPECT_EQ(FetchesReceived(), 1u);
    }
    auto next = Start();
    EXPECT_FALSE(next->GetBool("MainMenuInterstitial")) << "the activated value, from disk";
    EXPECT_EQ(next->GetString("Greeting"), "hi");
    // Together with the earlier 30 this makes 61 seconds since the fetch, just past the expiry.
    // The age is counted across the restart, so the time of the fetch must be stored with the
    // values.
    wall_ += 31.0;
    bool done = false;
    next->Fetch(60.0, [&](FetchStatus) { done = true; });
    RunUntil(*next, [&] { return done; });
    EXPECT_EQ(FetchesReceived(), 2u) << "past the expiry it fetches again";
}

TEST_F(AnalyticsTest, ABadFetchKeepsTheValuesItHad) {
    // The status is a success and only the body is unreadable, so the failure has to come from
    // parsing.
    server_.Serve("/values", {200, "not json"});
    auto a = Start();
    bool done = false;
    a->Fetch(60.0, [&](FetchStatus s) {
        done = true;
        EXPECT_EQ(s, FetchStatus::Failure);
    });
    RunUntil(*a, [&] { return done; });
    EXPECT_TRUE(done);
    EXPECT_EQ(a->lastFailureReason(), kits::FetchFailureReason::Other);
    // With nothing fetched there is nothing to apply, and the default stays in force.
    EXPECT_FALSE(a->Activate());
    EXPECT_TRUE(a->GetBool("MainMenuInterstitial"));
}

} // namespace
