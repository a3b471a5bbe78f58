/*
 * Brings up the analytics service and ties its life to a single object. Start claims the instance
 * and launches CheckDependencies, which goes on to InitializeAnalytics only if a service address
 * is configured. That step builds the service, applies any stored consent and then starts the
 * remote values. The static functions reach the service through `instance`, so callers need no
 * reference to it, and Update drives it each frame.
 */
#include "game/services/AnalyticsInitialization.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Fields.h"
#include "game/core/PrefKeys.h"
#include "game/services/RemoteValues.h"
#include "game/services/ServicesConfig.h"
#include "kits/analytics/Analytics.h"

namespace game {

CONVOY_REGISTER(AnalyticsInitialization)

namespace {
constexpr int kAvailable = 0;
constexpr int kUnavailableOther = 7;
} // namespace

// Both are defined here because the header only forward-declares kits::Analytics, and the
// unique_ptr needs the full type to delete it.
AnalyticsInitialization::AnalyticsInitialization() = default;
AnalyticsInitialization::~AnalyticsInitialization() = default;

void AnalyticsInitialization::Reflect(engine::TypeBuilder<AnalyticsInitialization>& t) {
    t.Field("dependencyStatus", &AnalyticsInitialization::dependencyStatus);
}

kits::Analytics* AnalyticsInitialization::Service() {
    AnalyticsInitialization* a = instance;
    return a ? a->service_.get() : nullptr;
}

void AnalyticsInitialization::LogEvent(std::string_view info) {
    // Events that come before the service is up are dropped, not kept for later.
    if (!analyticsInitialized) return;
    engine::Log::Info("analytics: ", info);
    if (kits::Analytics* s = Service()) s->LogEvent(info);
}

void AnalyticsInitialization::ConsentGiven() {
    kits::Analytics* s = Service();
    // Without a service there is nothing to switch on yet. InitializeAnalytics looks for the
    // stored consent key itself, so an earlier consent takes effect there if it has been saved.
    if (!s) return;
    s->SetCollectionEnabled(true);
    if (RemoteValues* remote = RemoteValues::Instance) remote->ConsentGiven();
}

void AnalyticsInitialization::Start() {
    AnalyticsInitialization* current = instance;
    if (current && current != this) {
        // The first copy carries on; this one must not start a second service.
        engine::Destroy(&gameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(&gameObject());
    StartSequence("CheckDependencies", CheckDependencies());
}

engine::Sequence AnalyticsInitialization::CheckDependencies() {
    // The check answers in a later frame, as the service's own would.
    co_await engine::NextFrame();
    const ServicesConfig& config = ServicesConfig::Get();
    // One address is enough: the status is 7 only when both are empty. In that case the sequence
    // ends, service_ stays null, and LogEvent and Update do nothing.
    dependencyStatus = config.eventsUrl.empty() && config.remoteConfigUrl.empty() ? kUnavailableOther : kAvailable;
    if (dependencyStatus != kAvailable) {
        engine::Log::Info("Could not resolve all analytics dependencies: UnavailableOther (no service configured)");
        co_return;
    }
    InitializeAnalytics();
}

void AnalyticsInitialization::InitializeAnalytics() {
    engine::Log::Info("Enabling data collection.");
    kits::AnalyticsSettings settings;
    const ServicesConfig& config = ServicesConfig::Get();
    settings.eventsUrl = config.eventsUrl;
    settings.remoteConfigUrl = config.remoteConfigUrl;
    settings.folder = engine::Application::PersistentDataPath() / "analytics";
    service_ = std::make_unique<kits::Analytics>(std::move(settings));
    // Nothing is recorded or sent until the player has consented (now or on an earlier start).
    service_->SetCollectionEnabled(engine::Prefs::HasKey(PrefKeys::UserConsent));
    engine::Log::Info("Set user properties.");
    // Raised only after service_ exists, since LogEvent relies on it. The remote values follow for
    // the same reason: Service() already returns the new object when they start.
    analyticsInitialized = true;
    if (RemoteValues* remote = RemoteValues::Instance) remote->Initialiaze();
}

void AnalyticsInitialization::Update() {
    if (service_) service_->Update();
}

void AnalyticsInitialization::OnDestroy() {
    // A later copy that removed itself also ends up here; without this test it would clear the
    // state of the copy still running.
    if (instance.get() != this) return;
    instance = nullptr;
    analyticsInitialized = false;
}

} // namespace game
