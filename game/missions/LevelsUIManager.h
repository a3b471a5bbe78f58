#pragma once

#include "engine/core/Component.h"
#include "game/missions/DialogScreen.h"

#include <vector>

namespace engine {
class AudioSource;
class Text;
} // namespace engine

namespace game {

class Timer;

// The in-level user interface of the gameplay scene. This half runs the dialog screens (pause, level
// complete, time's up, game over, the two reward offers, rate us, a pop-up), pause with its time
// scale and muting, the rewards a video grants in a level, and the buttons that leave the level.
// The newest copy wins and dies with its scene.
class LevelsUIManager : public engine::Behaviour {
    CONVOY_COMPONENT(LevelsUIManager, engine::Behaviour)
public:
    static inline engine::Ref<LevelsUIManager> instance;

    engine::Ref<engine::GameObject> changeTaskButton;
    std::vector<engine::Ref<engine::GameObject>> Canvases;
    // Must hold an entry for each of the six exclusive screens.
    std::vector<DialogScreen> Screens;
    bool pausePress = false;
    engine::Ref<engine::GameObject> robbersAttackPopUp;
    engine::Ref<engine::GameObject> weaponSelectionObject;
    engine::Ref<Timer> _timer;
    engine::Ref<engine::GameObject> ParkingBar;

    // HUD items each task's player set-up shows, hides or fills (PlayerConfig, PlayerController).
    engine::Ref<engine::Text> ObjectivePanelText;
    engine::Ref<engine::GameObject> RocketUI;
    engine::Ref<engine::GameObject> GunUI;
    bool hasLimitedGrenades = true;
    bool isGrenadeCountInitialized = false;
    engine::Ref<engine::Text> grenadeCount;
    engine::Ref<engine::GameObject> FPSMoveUI;
    engine::Ref<engine::GameObject> FPSShootingUI;
    engine::Ref<engine::GameObject> armouredVanUI;

    void MakeSingleton(bool shouldUsePreviousObject, bool shouldDestroyOnLoad);

    // Screens.
    engine::GameObject* getScreenObject(ScreenName uiName) const;
    bool getIsScreenActive(ScreenName uiName) const;
    bool checkOtherScreenActiveInHierarchy(ScreenName anotherScName, ScreenName ScName) const;
    bool isAnotherScreenActiveInHierarchy(ScreenName ScName) const;
    // Claims or releases an exclusive screen while no other exclusive screen is up.
    void setIsScreenActive(ScreenName uiName, bool isActive);
    void LockScreens(ScreenName screenName, bool shouldHideOtherScreens);
    void DeactiveScreen(ScreenName screenName);
    void DeactiveScreen(int screenName) { DeactiveScreen(static_cast<ScreenName>(screenName)); }
    void LockCanvases(bool shouldEnable);
    engine::Sequence PlayScreenSounds(ScreenName screenName);

    // Pause and resume.
    void Pause();
    void PauseGameforVideo();
    void Resume();
    void RobbersAttackAlert(bool shouldShowPopup);
    void OpenWeaponSelection(bool shouldOpen);

    // Leaving the level.
    void GotoMainMenu();
    void Restart();
    void GotoNextLevel();

    // Rate us and the pop-up.
    void OpenRateUs();
    void RateUs();
    void RateUsLikeIt();
    void RateUsDismiss();
    void PopUpScreenOk();

    // Time running out and its offer.
    void ShowTimeRewardedVideoScreen();
    void ShowTimeRewardedScreen();
    void WatchVideo();
    void GetReward();
    void NoRewardForUser();
    void DismissRewardedVideoScreen();

    // Player death and the health offer.
    void ShowHealthRewardedVideoScreen();
    void ShowHealthRewardedScreen();
    void WatchHealthVideo();
    void GetHealthReward();
    void NoHealthRewardForUser();
    void DismissHealthRewardedVideoScreen();

    // The completion both offers hand to the ads facade.
    void onRewardedVideoCompleted();
    void RewardedVideoComp();

    // The parking bar of a driving task; on the last task it also claims the complete screen.
    void ShowParkingBar(bool shouldShow);

    void Awake() override;

    static void Reflect(engine::TypeBuilder<LevelsUIManager>& t);

private:
    const DialogScreen* Find(ScreenName name) const;
    void MuteForPause(bool shouldMute);
    // Health restored by the reward: the values the player gets back.
    void RestoreHealth();
    // No video could be shown for an offer: take it down and fall back to its no-reward screen.
    void TimeOfferWithoutVideo();
    void HealthOfferWithoutVideo();

    // The level music that pausing mutes, on this object; taken at creation.
    engine::Ref<engine::AudioSource> m_audioSource;
};

} // namespace game
