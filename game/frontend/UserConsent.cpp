/*
 * Holds the start-up until consent is stored and then leads into the main menu. Start either shows
 * the panel and stops there, or starts the ads and the timed move to the menu; Ok stores the
 * consent and then joins that same path. The timed part is a sequence that asks for an app-open ad
 * between two waits before it loads the menu scene.
 */
#include "game/frontend/UserConsent.h"

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Fields.h"
#include "game/core/PrefKeys.h"
#include "game/services/AdsManagerWrapper.h"
#include "game/services/AnalyticsInitialization.h"
#include "game/services/PluginsInitialization.h"

namespace game {

CONVOY_REGISTER(UserConsent)

namespace {
constexpr double kBeforeAppOpenSeconds = 5.0;
constexpr double kAfterAppOpenSeconds = 3.0;
constexpr int kMainMenuBuildIndex = 1;
} // namespace

void UserConsent::Reflect(engine::TypeBuilder<UserConsent>& t) {
    t.Field("privacyPolicyUrl", &UserConsent::privacyPolicyUrl);
    t.Operation("Ok", &UserConsent::Ok);
    t.Operation("PrivacyPolicy", &UserConsent::PrivacyPolicy);
    t.Operation("loadingScene", &UserConsent::loadingScene);
}

engine::GameObject* UserConsent::Panel() const {
    engine::Transform* first = transform().GetChild(0);
    return first ? &first->gameObject() : nullptr;
}

void UserConsent::InitialiseAds() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance) ads->initialize(true);
}

void UserConsent::Start() {
    engine::GameObject* panel = Panel();
    // The presence of the key decides, not its value; Ok is what writes it here.
    if (!engine::Prefs::HasKey(PrefKeys::UserConsent)) {
        if (panel) panel->SetActive(true);
        return;
    }
    InitialiseAds();
    if (panel) panel->SetActive(false);
    loadingScene();
}

void UserConsent::Ok() {
    // The flag goes up before InitialiseAds, so it already reads true while the ads start.
    PluginsInitialization::isConsent = true;
    InitialiseAds();
    engine::Prefs::SetInt(PrefKeys::UserConsent, 1);
    // Consent has just been given, so the event may be recorded.
    AnalyticsInitialization::ConsentGiven();
    AnalyticsInitialization::LogEvent("UserConsentAccept");
    engine::EventLog::Write("analytics UserConsentAccept");
    if (engine::GameObject* panel = Panel()) panel->SetActive(false);
    loadingScene();
}

void UserConsent::PrivacyPolicy() { engine::Application::OpenURL(privacyPolicyUrl); }

void UserConsent::loadingScene() {
    // One sequence at a time: a second accept does not queue a second menu load.
    StopSequence("MainMenuSequence");
    StartSequence("MainMenuSequence", MainMenuSequence());
}

engine::Sequence UserConsent::MainMenuSequence() {
    co_await engine::WaitSeconds(kBeforeAppOpenSeconds);
    // Instance is looked up after the wait, not before. Without a manager the ad is skipped but
    // both waits remain, so the menu opens 5 + 3 = 8 s after the sequence starts.
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance) ads->ShowAppOpen();
    co_await engine::WaitSeconds(kAfterAppOpenSeconds);
    engine::Engine::Current().LoadScene(kMainMenuBuildIndex);
}

} // namespace game
