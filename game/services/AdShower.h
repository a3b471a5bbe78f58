#pragma once

#include "engine/core/Component.h"

namespace game {

// On a menu panel: the ad placements the panel asks for, each time it opens. Interstitials also
// need the remote switch of their scene.
class AdShower : public engine::Behaviour {
    CONVOY_COMPONENT(AdShower, engine::Behaviour)
public:
    enum class Scenes { MainMenu = 0, VehicleSelection = 1, LevelSelection = 2, IgnoreScene = 3 };

    Scenes CurrentScene = Scenes::IgnoreScene;
    bool ShowBanner = false;
    bool ShowRectBanner = false;
    bool ShowIntestitial = false;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<AdShower>& t);

private:
    engine::Sequence Place();
    bool InterstitialAllowed() const;
};

} // namespace game
