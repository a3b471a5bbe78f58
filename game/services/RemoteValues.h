#pragma once

#include "engine/core/Component.h"

#include <map>
#include <string>

namespace game {

// The three remote switches that allow interstitials on the main menu, the level selection and the
// vehicle selection. They read false until the service has started, then the values activated on
// an earlier run (or the defaults, true) for the rest of this run; a fetch made now takes effect on
// the next start. One per game; survives scene loads.
class RemoteValues : public engine::Behaviour {
    CONVOY_COMPONENT(RemoteValues, engine::Behaviour)
public:
    static inline engine::Ref<RemoteValues> Instance;
    static inline bool CanShowMainMenuAd = false;
    static inline bool CanShowLevelSelectionAd = false;
    static inline bool CanShowVehicleSelectionAd = false;

    std::string MainMenuKey = "MainMenuInterstitial";
    std::string LevelSelectionKey = "LevelSelectionInterstitial";
    std::string VehicleSelectionKey = "VehicleSelectionInterstitial";
    bool is_initialized = false;

    // Once: defaults, the switches, and a fetch (held back until the player has consented).
    void Initialiaze();
    void FetchDataAsync();
    bool getRemoteValue(const std::string& key) const;
    // The player consented: a fetch held back goes out now.
    void ConsentGiven();

    void Awake() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<RemoteValues>& t);

private:
    void StartFetch();
    void FetchComplete(int status);

    bool fetchWaitingForConsent_ = false;
};

} // namespace game
