/*
 * Fills three static ad switches from the values the service already has, and asks it for newer
 * ones in the background. Initialiaze sets the defaults and calls FetchDataAsync, which either
 * starts a fetch or notes that one is waiting for ConsentGiven. The reply arrives in
 * FetchComplete, which activates the new values but does not read the switches again. The
 * analytics service must exist before Initialiaze can do its work.
 */
#include "game/services/RemoteValues.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/serialize/Fields.h"
#include "game/services/AnalyticsInitialization.h"
#include "kits/analytics/Analytics.h"

namespace game {

CONVOY_REGISTER(RemoteValues)

namespace {
// Fetched values are reused for a minute before the server is asked again.
constexpr double kCacheExpirationSeconds = 60.0;
} // namespace

void RemoteValues::Reflect(engine::TypeBuilder<RemoteValues>& t) {
    t.Field("MainMenuKey", &RemoteValues::MainMenuKey);
    t.Field("LevelSelectionKey", &RemoteValues::LevelSelectionKey);
    t.Field("VehicleSelectionKey", &RemoteValues::VehicleSelectionKey);
    t.Operation("Initialiaze", &RemoteValues::Initialiaze);
}

void RemoteValues::Awake() {
    // The first copy holds the run's values; a scene's own copy met later is left idle.
    if (Instance && Instance.get() != this) return;
    Instance = this;
    engine::DontDestroyOnLoad(&gameObject());
}

void RemoteValues::OnDestroy() {
    // Only the holder clears the reference; an idle copy going away with its scene must leave it
    // alone.
    if (Instance.get() == this) Instance = nullptr;
}

void RemoteValues::Initialiaze() {
    if (is_initialized) return;
    kits::Analytics* service = AnalyticsInitialization::Service();
    // Returns without setting is_initialized, so a call made before the service exists can be
    // repeated later.
    if (!service) return;
    // Defaults go in before FetchDataAsync, which reads all three keys straight away and may find
    // no activated value for them.
    service->SetDefaults({{MainMenuKey, true}, {LevelSelectionKey, true}, {VehicleSelectionKey, true}});
    FetchDataAsync();
    is_initialized = true;
}

void RemoteValues::FetchDataAsync() {
    kits::Analytics* service = AnalyticsInitialization::Service();
    if (!service) return;
    engine::Log::Info("RemoteConfig::Fetching data...");
    // While collection is off no request is sent; the flag leaves it for ConsentGiven to send.
    if (service->collectionEnabled())
        StartFetch();
    else
        fetchWaitingForConsent_ = true;
    // Without waiting: what an earlier run activated, or the defaults.
    CanShowMainMenuAd = getRemoteValue(MainMenuKey);
    CanShowLevelSelectionAd = getRemoteValue(LevelSelectionKey);
    CanShowVehicleSelectionAd = getRemoteValue(VehicleSelectionKey);
}

void RemoteValues::ConsentGiven() {
    if (!fetchWaitingForConsent_) return;
    // Cleared before the fetch starts, so a repeated consent call sends no second request.
    fetchWaitingForConsent_ = false;
    StartFetch();
}

void RemoteValues::StartFetch() {
    kits::Analytics* service = AnalyticsInitialization::Service();
    if (!service) return;
    // The reply comes later, perhaps after this object is gone, so the callback tests a Ref first.
    engine::Ref<RemoteValues> self = this;
    service->Fetch(kCacheExpirationSeconds, [self](kits::FetchStatus status) {
        if (RemoteValues* r = self) r->FetchComplete(static_cast<int>(status));
    });
}

void RemoteValues::FetchComplete(int status) {
    kits::Analytics* service = AnalyticsInitialization::Service();
    if (!service) return;
    engine::Log::Info(status == 0 ? "RemoteConfig::Fetch completed successfully!" : "RemoteConfig::Fetch encountered an error.");
    // The action depends on the service's own record of its last fetch; `status` only chose the
    // log line above.
    switch (service->lastFetchStatus()) {
    case kits::FetchStatus::Pending:
        engine::Log::Info("RemoteConfig::Latest Fetch call still pending.");
        break;
    case kits::FetchStatus::Failure:
        if (service->lastFailureReason() == kits::FetchFailureReason::Throttled)
            engine::Log::Info("RemoteConfig::Fetch throttled until ", service->throttledUntil());
        else if (service->lastFailureReason() == kits::FetchFailureReason::Other)
            engine::Log::Info("RemoteConfig::Fetch failed for unknown reason");
        break;
    case kits::FetchStatus::Success:
        service->Activate();
        engine::Log::Info("RemoteConfig::Remote data loaded and ready (last fetch time ", service->lastFetchTime(), ").");
        break;
    }
}

bool RemoteValues::getRemoteValue(const std::string& key) const {
    kits::Analytics* service = AnalyticsInitialization::Service();
    // With no service the answer is false, not the default of true, so the ad in question stays
    // off.
    if (!service) return false;
    engine::Log::Info("RemoteConfig::", key, " = ", service->GetString(key));
    return service->GetBool(key);
}

} // namespace game
