/*
 * Takes the start-up scene, the splash screen and the loading scene through time and checks when
 * each one hands over to the next scene. The scene tests share a fixture: they load a scene, press
 * buttons by path, let time pass with RunFor, then read the scene index, the prefs and the logged
 * lines. A stored consent changes the start-up path, so it has to be written before the scene is
 * loaded. The loading test runs its own engine instead and pumps frames until a worker thread has
 * delivered the next scene.
 */
#include "FrontendTest.h"
#include "engine/core/EventLog.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/ui/Text.h"
#include "game/core/PrefKeys.h"
#include "game/frontend/LoadingController.h"
#include "game/frontend/LoadingWheel.h"
#include "game/frontend/SplashScreen.h"
#include "game/services/AdsManagerWrapper.h"
#include "game/services/PluginsInitialization.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace engine;
namespace PrefKeys = game::PrefKeys;

namespace {

class Startup : public frontendtest::FrontendTest {
protected:
    static constexpr const char* kPanel = "Canvas/Consent/Panel";
    // Looked up on each call, so a test holds no pointer from before a Load.
    game::AdsManagerWrapper* Ads() const { return game::AdsManagerWrapper::Instance; }
};

TEST_F(Startup, FirstStartWaitsForConsentThenOpensTheMenuEightSecondsLater) {
    Load(kStartup);
    EXPECT_TRUE(Active(kPanel));
    // Far longer than eight seconds, so a countdown that began at the load and not at the consent
    // would show up as a scene change.
    RunFor(20.0);
    EXPECT_EQ(SceneIndex(), kStartup);
    ASSERT_NE(Ads(), nullptr);
    EXPECT_FALSE(Ads()->InitSucceded) << "the ads wait for consent";

    Press(std::string(kPanel) + "/Accept");
    EXPECT_FALSE(Active(kPanel));
    EXPECT_EQ(Prefs::GetInt(PrefKeys::UserConsent), 1);
    EXPECT_TRUE(game::PluginsInitialization::isConsent);
    EXPECT_TRUE(HasLine("analytics UserConsentAccept"));
    // Time since Accept is 4.8 s here, then 5.1, 7.8 and 8.1. The checks lie on both sides of the
    // two deadlines, the ad at 5 s and the menu at 8 s.
    RunFor(4.8);
    EXPECT_TRUE(Ads()->InitSucceded);
    EXPECT_FALSE(Ads()->AdShown);
    RunFor(0.3);
    EXPECT_TRUE(Ads()->AdShown) << "the app-open ad 5 s after consent";
    RunFor(2.7);
    EXPECT_EQ(SceneIndex(), kStartup);
    RunFor(0.3);
    EXPECT_EQ(SceneIndex(), kMainMenu);
}

TEST_F(Startup, LaterStartsSkipThePanel) {
    // Presence is what counts, whatever the value.
    Prefs::SetInt(PrefKeys::UserConsent, 0);
    Load(kStartup);
    EXPECT_FALSE(Active(kPanel));
    // With no panel to wait for, both delays count from the load: at 7.8 s the ad has been shown,
    // at 8.1 s the menu is open.
    RunFor(7.8);
    EXPECT_EQ(SceneIndex(), kStartup);
    EXPECT_TRUE(Ads()->AdShown);
    RunFor(0.3);
    EXPECT_EQ(SceneIndex(), kMainMenu);
    // The accept event belongs to the button press, and skipping the panel must leave the stored 0
    // as it was.
    EXPECT_FALSE(HasLine("analytics UserConsentAccept"));
    EXPECT_EQ(Prefs::GetInt(PrefKeys::UserConsent), 0);
}

TEST_F(Startup, ThePrivacyButtonOpensThePolicy) {
    std::vector<std::string> opened;
    // The opener is shared by the whole process and this one refers to a local vector, so the old
    // one goes back before the ASSERT below, which would leave the test early.
    auto previous = Application::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    Load(kStartup);
    Press(std::string(kPanel) + "/PrivacyPolicy");
    Application::SetURLOpener(previous);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u) << opened[0];
    EXPECT_TRUE(Active(kPanel));
}

TEST_F(Startup, TheSplashScreenShowsItsIndicatorAndMovesOnAfterFiveSeconds) {
    Load(kLevelSelection);
    GameObject* splash = GameObject::Create("Splash");
    GameObject* indicator = GameObject::Create("Indicator", &splash->transform());
    // Hidden first, so the check after EnableLoading shows that the call switched it on.
    indicator->SetActive(false);
    auto* screen = splash->AddComponent<game::SplashScreen>();
    screen->EnableLoading();
    EXPECT_TRUE(indicator->activeSelf());
    // 4.9 s and then 5.1 s, one check on each side of the wait.
    RunFor(4.9);
    EXPECT_EQ(SceneIndex(), kLevelSelection);
    RunFor(0.2);
    EXPECT_EQ(SceneIndex(), kWeaponShop);
}

TEST(LoadingProgress, IsAWholePercentageRoundedToTheNearest) {
    struct Case {
        float progress;
        const char* shown;
    };
    // Ties go to the even number: 12.5 percent shows 12 and 37.5 shows 38. Both fractions are
    // exact in binary, so float error does not decide them.
    for (Case c : {Case{0.0f, "0%"}, Case{0.004f, "0%"}, Case{0.125f, "12%"}, Case{0.375f, "38%"},
                   Case{0.456f, "46%"}, Case{0.9f, "90%"}, Case{0.999f, "100%"}, Case{1.0f, "100%"}})
        EXPECT_EQ(game::LoadingController::ProgressText(c.progress), c.shown) << c.progress;
}

// A loading scene of the fixture that loads the scene after it.
class Loading : public ::testing::Test {
protected:
    // The store and the listener come before the scene, so what loading it reads and logs already
    // belongs to this test.
    Loading() {
        Prefs::Open(store_.path());
        listener_ = EventLog::AddListener([this](std::string_view line) { lines_.emplace_back(line); });
        engine_.SetSceneSource(std::make_unique<ContentLibrary>(test::Fixture("frontend")));
        EXPECT_TRUE(engine_.LoadSceneNow(0));
    }
    // The listener writes to lines_, which is destroyed before engine_, so it has to be gone
    // before the engine shuts down.
    ~Loading() override {
        EventLog::RemoveListener(listener_);
        Prefs::Close();
    }
    int Scene() { return engine_.activeScene().buildIndex(); }
    game::LoadingController& loader() {
        return *GameObject::Find("Loader")->GetComponent<game::LoadingController>();
    }

    // Declared first and so destroyed last: the folder outlives the engine.
    test::TempDir store_;
    Engine engine_;
    std::vector<std::string> lines_;
    int listener_ = 0;
};

TEST_F(Loading, LoadsTheNextSceneAndShowsTheProgressInWholePercent) {
    Transform& spinner = loader().movingObject->transform();
    float speed = loader().speed;
    engine_.RunFrames(1);
    auto first = std::find_if(lines_.begin(), lines_.end(),
                              [](const std::string& l) { return l.rfind("loading ", 0) == 0; });
    ASSERT_NE(first, lines_.end());
    EXPECT_EQ(*first, "loading 0%");
    EXPECT_EQ(GameObject::Find("Canvas/Progress")->GetComponent<Text>()->text.back(), '%');
    // The scene is read on a worker in real time: frames go on until it is there.
    for (int i = 0; i < 5000 && Scene() == 0; ++i) {
        float before = spinner.localEulerAngles().z;
        // Gives the worker real time. The cap of 5000 rounds turns a load that does not end into a
        // failed scene check, not a hang.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine_.RunFrames(1);
        // The spinner belongs to the scene just left and must not be read any more.
        if (Scene() != 0) break;
        // Wrapped before comparing: a turn from 350 to 10 degrees gives -340 + 720 = 380, hence
        // 20. The speed is degrees per frame, not per second.
        EXPECT_NEAR(std::fmod(spinner.localEulerAngles().z - before + 720.0f, 360.0f),
                    std::fmod(speed + 360.0f, 360.0f), 0.01f);
    }
    EXPECT_EQ(Scene(), 1);
    for (const auto& line : lines_)
        if (line.rfind("loading ", 0) == 0) {
            std::string value = line.substr(8);
            EXPECT_EQ(value.back(), '%') << line;
            EXPECT_EQ(value.find_first_not_of("0123456789%"), std::string::npos) << line;
        }
}

class Wheel : public frontendtest::FrontendTest {};

TEST_F(Wheel, TurnsAboutItsZAxisEveryFrame) {
    Load(kStartup);
    auto& wheel = Get<game::LoadingWheel>("Canvas/Spinner");
    float z0 = wheel.transform().localEulerAngles().z;
    Frames(3);
    float z3 = wheel.transform().localEulerAngles().z;
    // Adding 360 keeps the right side positive for a backward speed too: -10 gives -30 + 360 =
    // 330.
    EXPECT_NEAR(std::fmod(z3 - z0 + 720.0f, 360.0f), std::fmod(3 * wheel.speed + 360.0f, 360.0f), 0.01f);
}

} // namespace
