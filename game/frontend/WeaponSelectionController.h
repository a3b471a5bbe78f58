#pragma once

#include "engine/core/Component.h"
#include "game/frontend/GunSpecification.h"

#include <memory>

#include <vector>

namespace game {

class GunDescription;
class WeaponTable;

// The weapon shop: a list of gun thumbnails, one description panel per gun with its specification
// sliders and price, the player's cash, buying, and the cash reward of a rewarded video. Owned guns
// can be taken into play; the chosen one is carried as the scene controller's current weapon. The
// same panel serves as the in-level weapon selection. Gun i is "Gun" + i in the preference store,
// in the order of the in-level weapon buttons.
class WeaponSelectionController : public engine::Behaviour {
    CONVOY_COMPONENT(WeaponSelectionController, engine::Behaviour)
public:
    // Child i is gun i's thumbnail.
    engine::Ref<engine::GameObject> ScrollViewContent;
    // Child i is gun i's description panel.
    engine::Ref<engine::GameObject> Content;
    engine::Ref<engine::GameObject> BuyButton;
    engine::Ref<engine::GameObject> NextButton;
    engine::Ref<engine::GameObject> VideoNotAvailableScreen;
    engine::Ref<engine::GameObject> NotEnoughCashScreen;
    std::vector<engine::Ref<GunDescription>> m_GunDescriptions;
    std::vector<engine::Ref<engine::GameObject>> scrollViewLevels;
    std::vector<GunSpecification> gun_specification;
    // The weapons' balance table; when set, the sliders show its guns and gun_specification is
    // filled from it, so the shop never shows numbers the guns do not have.
    std::shared_ptr<WeaponTable> balance;
    // 0 = free. An owned gun's entry is set to 0 in memory, so non-zero also means "still to buy".
    std::vector<int> gunPrices;
    int selected = 0;
    // Children of each thumbnail: the selection highlight and the lock.
    int scrollViewSelected_index = 1;
    int scrollViewlock_index = 2;
    int cashRewardValue = 5000;
    // The shop's next and back controls.
    engine::Ref<engine::GameObject> WS_UI;

    // A thumbnail button; `gunNo` counts from 1.
    void HighlightWeapon(int gunNo);
    void Buy();
    void WatchVideo();
    void onRewardedVideoCompleted();
    void GetCashReward();
    void NextScene();
    void PreviousScene();
    void NoRewardForUser();
    void CloseVideoNotAvailableScreen();
    void CloseNotEnoughCashScreen();

    void LockView();
    void SetGunSpecifications(int index);
    void LockGuns();
    void SettingGunProperties(int index);

    // Guns the lists agree on: prices, panels and thumbnails may differ in length in content.
    int gunCount() const;

    void Start() override;

    static void Reflect(engine::TypeBuilder<WeaponSelectionController>& t);

private:
    GunDescription* Panel(int index) const;
};

} // namespace game
