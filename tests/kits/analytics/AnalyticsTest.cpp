#include "engine/core/Engine.h"
#include "engine/platform/WebRequest.h"
#include "kits/analytics/Analytics.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

using kits::Analytics;
using kits::FetchStatus;
using nlohmann::json;

namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    AnalyticsTest() {
        engine::WebRequests::AllowPlainHttpToLoopback(true);
        server_.Serve("/values", {200, R"({"MainMenuInterstitial": false, "Greeting": "hi"})", "application/json"});
    }
    ~AnalyticsTest() override { engine::WebRequests::AllowPlainHttpToLoopback(false); }

    std::unique_ptr<Analytics> Start() {
        kits::AnalyticsSettings s;
        s.eventsUrl = server_.Url("/events");
        s.remoteConfigUrl = server_.Url("/values");
        s.folder = dir_ / "analytics";
        s.firstRetrySeconds = 0.05;
        s.maxRetrySeconds = 0.2;
        s.wallClock = [this] { return wall_; };
        auto a = std::make_unique<Analytics>(std::move(s));
        a->SetDefaults({{"MainMenuInterstitial", true}});
        return a;
    }
    // Frames (in real time, for the worker) until `done` or two seconds.
    void RunUntil(Analytics& a, const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            engine_.RunFrames(1);
            a.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void RunFor(Analytics& a, int frames) {
        for (int i = 0; i < frames; ++i) {
            engine_.RunFrames(1);
            a.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The event names the server received, in order.
    std::vector<std::string> EventsReceived() const {
        std::vector<std::string> names;
        for (const auto& r : server_.Requests("/events")) {
            json batch = json::parse(r.body);
            for (const json& e : batch["events"])
                names.push_back(e["name"]);
        }
        return names;
    }
    size_t FetchesReceived() const { return server_.Requests("/values").size(); }

    engine::Engine engine_;
    test::TempDir dir_;
    test::LocalHttpServer server_;
    double wall_ = 1'000'000.0;
};

TEST_F(AnalyticsTest, NothingIsRecordedOrSentBeforeConsent) {
    auto a = Start();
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
        EXPECT_EQ(a->queuedEvents(), 2u);
    }
    server_.Start();
    auto again = Start();
    EXPECT_EQ(again->queuedEvents(), 2u) << "kept on disk";
    again->SetCollectionEnabled(true);
    RunUntil(*again, [&] { return again->queuedEvents() == 0; });
    EXPECT_EQ(EventsReceived(), (std::vector<std::string>{"Start_Level_1", "Fail_Level_1"}));
    auto third = Start();
    EXPECT_EQ(third->queuedEvents(), 0u) << "sent events are gone from the file";
}

TEST_F(AnalyticsTest, ASendThatFailsIsRetriedWhenTheNetworkReturns) {
    server_.Stop();
    auto a = Start();
    a->SetCollectionEnabled(true);
    a->LogEvent("Start_Level_2");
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
    wall_ += 31.0;
    bool done = false;
    next->Fetch(60.0, [&](FetchStatus) { done = true; });
    RunUntil(*next, [&] { return done; });
    EXPECT_EQ(FetchesReceived(), 2u) << "past the expiry it fetches again";
}

TEST_F(AnalyticsTest, ABadFetchKeepsTheValuesItHad) {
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
    EXPECT_FALSE(a->Activate());
    EXPECT_TRUE(a->GetBool("MainMenuInterstitial"));
}

} // namespace
