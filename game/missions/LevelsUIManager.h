#pragma once

#include "engine/core/Component.h"
#include "game/missions/DialogScreen.h"
#include "game/world/CameraAngles.h"

#include <vector>

namespace engine {
class AudioSource;
class Button;
class Image;
class Text;
} // namespace engine

namespace game {

class HudWeaponTarget;
class LightsController;
class ResetBlink;
class Timer;
class VehicleCameraAngles;

// The in-level user interface of the gameplay scene. This half runs the dialog screens (pause, level
// complete, time's up, game over, the two reward offers, rate us, a pop-up), pause with its time
// scale and muting, the rewards a video grants in a level, and the buttons that leave the level.
// The HUD half runs the weapon buttons, the health bar, the gear marks, the light and camera-angle
// buttons, the ammo hint and the flash that ends a task. The newest copy wins and dies with its scene.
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

    // HUD: weapons. Button i of weaponParent is gun i of the shop, with its highlight as first child
    // and its lock as second.
    engine::Ref<engine::Transform> weaponParent;
    engine::Ref<engine::Button> StartWeapon;
    int weaponNo = 1;
    // The launcher's place in the weapon switcher's order; the player's arsenal sets it.
    int rocketIndex = 15;
    // The launcher's rocket configuration, as the player's weapon switcher hands it over.
    engine::Ref<engine::Component> m_rocketConfig;
    bool isOpen = false;
    engine::Ref<engine::GameObject> findAmmoPickupsDialog;
    // HUD: vehicle and player.
    engine::Ref<engine::Image> healthBar;
    engine::Ref<engine::GameObject> ForwardGearUI;
    engine::Ref<engine::GameObject> ReverseGearUI;
    engine::Ref<engine::GameObject> LeftIndicatorOnButton;
    engine::Ref<engine::GameObject> RightIndicatorOnButton;
    engine::Ref<engine::GameObject> BothIndicatorOnButton;
    engine::Ref<engine::GameObject> HeadLightsOnButton;
    // The "selected" marks of the six camera buttons.
    CameraAngles CameraButtonsSelected;
    // The text of the one camera button that steps through the views: it shows the view's name.
    engine::Ref<engine::GameObject> CameraViewLabel;
    engine::Ref<ResetBlink> blinkPanel;
    // Shown, hidden or filled by the tasks, the player and the weapons.
    engine::Ref<engine::Text> NotificationPanelText;
    engine::Ref<engine::GameObject> Sit;
    engine::Ref<engine::GameObject> Stand;
    engine::Ref<engine::GameObject> FireDisabler;
    engine::Ref<engine::GameObject> UsePickupButton;
    engine::Ref<engine::GameObject> attackPopUp;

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

    // HUD: weapons.
    // Presses the button of the gun chosen in the shop, so whatever it is bound to runs.
    void InitWeapons();
    void HighlightWeaponUI(engine::Button* pressedButton);
    void SelectWeapon(int weaponNo);
    void ShowGunSelection(engine::GameObject* GunSelectionParent);
    void ShowFindAmmoDialog();
    void ActivateRocket();
    engine::Sequence ResetRocket();
    void Crouch();

    // HUD: vehicle and player.
    // A total of 0 empties the bar.
    void SetHealth(float current, float total);
    void SetForwardGear(bool isForward);
    // The light buttons act on the roster vehicle at SceneController.currentVehicle.
    void LeftIndicatorOn(bool shouldTurnOn);
    void RightIndicatorOn(bool shouldTurnOn);
    void BothIndicatorOn(bool shouldTurnOn);
    void HeadLightsOn(bool shouldTurnOn);
    void ResetOnIndicators();
    // The camera buttons: the mark moves, and the vehicle camera takes the current player's view.
    void SetLeftCamera();
    void SetRightCamera();
    void SetFrontReverseCamera();
    void SetTopCamera();
    void SetFrontForwardCamera();
    void SetBackCamera();
    void ResetCameraButtons();
    // The view after the current one, in the order back, front, top, left, right, front reverse.
    void NextCameraView();
    int cameraView() const { return cameraView_; }
    // The current player's camera viewpoints, if it has any.
    VehicleCameraAngles* m_VehicleCameraAngles() const;
    engine::GameObject* currentVehicle() const;

    // The flash that ends a task; the level moves on when it is over (at once without a blink panel).
    void EnableBlinkPanel();

    void Awake() override;
    void Start() override;

    static void Reflect(engine::TypeBuilder<LevelsUIManager>& t);

private:
    const DialogScreen* Find(ScreenName name) const;
    void MuteForPause(bool shouldMute);
    // Health restored by the reward: the values the player gets back.
    void RestoreHealth();
    // No video could be shown for an offer: take it down and fall back to its no-reward screen.
    void TimeOfferWithoutVideo();
    void HealthOfferWithoutVideo();
    // The HUD's reach into the scene: the on-foot player's weapons, the light switches.
    HudWeaponTarget* FirstPersonWeapons() const;
    LightsController* RosterLights() const;
    void SelectCamera(engine::Ref<engine::GameObject> CameraAngles::*angle, bool quietOnFoot);

    int cameraView_ = 0; // index in the views' order

    // The level music that pausing mutes, on this object; taken at creation.
    engine::Ref<engine::AudioSource> m_audioSource;
};

} // namespace game
