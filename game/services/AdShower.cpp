/*
 * Requests a panel's ads a moment after it is enabled and takes the rectangle down when it is
 * disabled. OnEnable starts Place, which waits in real time and then passes the chosen placements
 * to AdsManagerWrapper.
 */
#include "game/services/AdShower.h"

#include "engine/core/Engine.h"
#include "engine/serialize/Fields.h"
#include "game/services/AdsManagerWrapper.h"
#include "game/services/RemoteValues.h"

namespace game {

CONVOY_REGISTER(AdShower)

namespace {
// A panel settles before its ads appear.
constexpr double kPlacementDelaySeconds = 0.2;
} // namespace

void AdShower::Reflect(engine::TypeBuilder<AdShower>& t) {
    t.Field("CurrentScene", &AdShower::CurrentScene);
    t.Field("ShowBanner", &AdShower::ShowBanner);
    t.Field("ShowRectBanner", &AdShower::ShowRectBanner);
    t.Field("ShowIntestitial", &AdShower::ShowIntestitial);
}

void AdShower::OnEnable() { StartSequence("Place", Place()); }

void AdShower::OnDisable() {
    // The top banner is left up, so it carries over from one panel to the next.
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance) ads->HideRectBanner();
}

bool AdShower::InterstitialAllowed() const {
    switch (CurrentScene) {
    case Scenes::MainMenu: return RemoteValues::CanShowMainMenuAd;
    case Scenes::VehicleSelection: return RemoteValues::CanShowVehicleSelectionAd;
    case Scenes::LevelSelection: return RemoteValues::CanShowLevelSelectionAd;
    case Scenes::IgnoreScene: return true;
    }
    // Reached only by a value outside the enum, which gets no interstitial.
    return false;
}

engine::Sequence AdShower::Place() {
    co_await engine::WaitRealtime(kPlacementDelaySeconds);
    // Looked up after the wait, so the pointer is current when used; without a manager the panel
    // simply shows no ads.
    AdsManagerWrapper* ads = AdsManagerWrapper::Instance;
    if (!ads) co_return;
    if (ShowBanner) ads->ShowBanner(kits::AdPosition::Top, kits::AdSize::SmartBanner());
    if (ShowRectBanner) ads->ShowRectBanner(kits::AdPosition::BottomLeft, kits::AdSize::MediumRectangle());
    if (ShowIntestitial && InterstitialAllowed()) ads->ShowInterstitial();
}

} // namespace game
