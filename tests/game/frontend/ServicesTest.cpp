/*
 * Checks how the start-up scene brings up analytics and the remote switches, against an HTTP
 * server run by the test itself. The fixture sets the service addresses before a scene loads; the
 * tests then load the scene, run frames in real time while a worker does the requests, and compare
 * what the server received with the state of the switches. Consent is either pressed on the panel
 * or stored beforehand. The service instance is reached through a static, so a second start within
 * one test must first destroy the living one.
 */
#include "FrontendTest.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/WebRequest.h"
#include "game/core/GameConstants.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"
#include "game/services/AnalyticsInitialization.h"
#include "game/services/RemoteValues.h"
#include "game/services/ServicesConfig.h"
#include "game/services/ShowAnalyticsEnd.h"
#include "kits/analytics/Analytics.h"
#include "support/LocalHttpServer.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

using namespace engine;
using game::AnalyticsInitialization;
using game::RemoteValues;
namespace PrefKeys = game::PrefKeys;

namespace {

// The start-up scene with the services pointed at a server of the test's own.
class Services : public frontendtest::FrontendTest {
protected:
    static constexpr const char* kPanel = "Canvas/Consent/Panel";

    // The served answer turns off a switch that is on by default, so a fetched value can be told
    // from a default. Plain HTTP to the local machine has to be allowed for the test server.
    Services() {
        WebRequests::AllowPlainHttpToLoopback(true);
        server_.Serve("/values", {200, R"({"MainMenuInterstitial": false})", "application/json"});
        game::ServicesConfig config;
        config.eventsUrl = server_.Url("/events");
        config.remoteConfigUrl = server_.Url("/values");
        game::ServicesConfig::Set(config);
    }
    ~Services() override { WebRequests::AllowPlainHttpToLoopback(false); }

    // Frames in real time until `done`, for the request worker.
    void RunUntil(const std::function<bool()>& done) {
        // Gives up silently after 2000 rounds, at least two seconds of sleep, so callers must
        // check the result themselves.
        for (int i = 0; i < 2000 && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Joins the batches in the order of the requests, so a test sees the same list whether two
    // events came in one request or in two.
    std::vector<std::string> EventsReceived() const {
        std::vector<std::string> names;
        for (const auto& r : server_.Requests("/events")) {
            nlohmann::json batch = nlohmann::json::parse(r.body);
            for (const auto& e : batch["events"])
                names.push_back(e["name"]);
        }
        return names;
    }

    test::LocalHttpServer server_;
};

TEST_F(Services, NothingGoesOutBeforeConsentAndTheEventsFollowIt) {
    Load(kStartup);
    RunUntil([] { return AnalyticsInitialization::analyticsInitialized; });
    ASSERT_TRUE(AnalyticsInitialization::analyticsInitialized);
    EXPECT_TRUE(RemoteValues::CanShowMainMenuAd) << "the defaults once the service is up";
    // An absence cannot be waited for: 50 rounds give a stray request at least 50 ms to reach the
    // server.
    for (int i = 0; i < 50; ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(server_.Requests().empty()) << "no event and no fetch before consent";

    Press(std::string(kPanel) + "/Accept");
    // The event and the fetch are separate requests, so both are awaited. The exact list below
    // also shows that no event from before consent came along with it.
    RunUntil([&] { return !server_.Requests("/events").empty() && !server_.Requests("/values").empty(); });
    EXPECT_EQ(EventsReceived(), (std::vector<std::string>{"UserConsentAccept"}));
    EXPECT_EQ(server_.Requests("/values").size(), 1u);
    EXPECT_TRUE(RemoteValues::CanShowMainMenuAd) << "a fetched value waits for the next start";
}

TEST_F(Services, TheFetchedSwitchesApplyOnTheNextStart) {
    Prefs::SetInt(PrefKeys::UserConsent, 1);
    Load(kStartup);
    // The answer is read on a worker: wait for it, not for a number of frames.
    RunUntil([] {
        kits::Analytics* service = AnalyticsInitialization::Service();
        return service && service->lastFetchStatus() == kits::FetchStatus::Success;
    });
    EXPECT_TRUE(RemoteValues::CanShowMainMenuAd);
    // A new start: a fresh process reads the activated value from the data folder.
    RemoteValues::CanShowMainMenuAd = false;
    // A living instance would make the one in the reloaded scene remove itself, so the old one
    // goes first, and a frame runs before the load to let the destruction take effect.
    Destroy(&AnalyticsInitialization::instance->gameObject());
    Destroy(&RemoteValues::Instance->gameObject());
    Frames(1);
    Load(kStartup);
    RunUntil([] { return AnalyticsInitialization::analyticsInitialized; });
    EXPECT_FALSE(RemoteValues::CanShowMainMenuAd);
    EXPECT_TRUE(RemoteValues::CanShowLevelSelectionAd) << "keys the server did not send keep their defaults";
}

TEST_F(Services, WithoutAConfiguredServiceTheSwitchesStayOff) {
    game::ServicesConfig::Set(game::ServicesConfig{});
    Prefs::SetInt(PrefKeys::UserConsent, 1);
    Load(kStartup);
    RunFor(1.0);
    EXPECT_FALSE(AnalyticsInitialization::analyticsInitialized);
    EXPECT_FALSE(RemoteValues::CanShowMainMenuAd);
    EXPECT_EQ(AnalyticsInitialization::instance->dependencyStatus, 7);
}

TEST_F(Services, ASecondStartUpRemovesItselfAndStartsNothing) {
    Prefs::SetInt(PrefKeys::UserConsent, 1);
    Load(kStartup);
    RunUntil([] { return AnalyticsInitialization::analyticsInitialized; });
    AnalyticsInitialization* first = AnalyticsInitialization::instance;
    GameObject* second = GameObject::Create("Second");
    second->AddComponent<AnalyticsInitialization>();
    // The reference turns false once its object is destroyed, so it can be tested where a raw
    // pointer would dangle.
    Ref<GameObject> watch = second;
    Frames(2);
    EXPECT_EQ(AnalyticsInitialization::instance.get(), first);
    EXPECT_FALSE(watch) << "destroyed";
}

TEST_F(Services, ALevelPanelRecordsItsEventEachTimeItOpens) {
    Prefs::SetInt(PrefKeys::UserConsent, 1);
    Load(kStartup);
    RunUntil([] { return AnalyticsInitialization::analyticsInitialized; });
    GameObject* panel = GameObject::Create("Complete");
    // Kept inactive until the status and the level are set, since opening is what records the
    // event. It opens twice, hence two equal names; consent was stored, not pressed, so no
    // UserConsentAccept precedes them.
    panel->SetActive(false);
    panel->AddComponent<game::ShowAnalyticsEnd>()->gameStatus = game::GameStatus::Complete;
    game::SceneController::instance->currentLevel = 3;
    panel->SetActive(true);
    panel->SetActive(false);
    panel->SetActive(true);
    RunUntil([&] { return EventsReceived().size() >= 2; });
    EXPECT_EQ(EventsReceived(), (std::vector<std::string>{"Complete_Level_3", "Complete_Level_3"}));
}

TEST_F(Services, StoreLinksOpenThroughTheCheckedOpener) {
    std::vector<std::string> opened;
    auto previous = Application::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    Load(kStartup);
    game::GameConstants::Invoke(game::GameConstants::RateUs);
    game::GameConstants::Invoke(game::GameConstants::MoreAppsLink);
    // Restored before the first assertion that can leave the test, because the opener refers to a
    // local vector.
    Application::SetURLOpener(previous);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].rfind("market://", 0), 0u);
    EXPECT_EQ(Prefs::GetInt(PrefKeys::RateUs), 1);
}

} // namespace
