/*
 * Runs the level's screens, pause state, reward offers and HUD. An exclusive screen is normally
 * claimed with setIsScreenActive and then shown by LockScreens; both refuse while another
 * exclusive screen is up. Pausing and resuming share `pausePress`, the time scale and the muting.
 * Each offer goes from a delayed show through a video request to a reward, or to the fail screen
 * it stood in for. The HUD methods look up the player, camera and lights on each call and skip
 * whatever is absent.
 */
#include "game/missions/LevelsUIManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Button.h"
#include "game/core/UiText.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/GamePlaySoundManager.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameConstants.h"
#include "game/core/PrefKeys.h"
#include "game/core/RewardedVideoHandler.h"
#include "game/core/SceneController.h"
#include "game/core/Singleton.h"
#include "game/missions/GameController.h"
#include "game/missions/HealthRewardTarget.h"
#include "game/missions/HudWeaponTarget.h"
#include "game/missions/LevelsController.h"
#include "game/missions/ResetBlink.h"
#include "game/missions/Timer.h"
#include "game/services/AdsManagerWrapper.h"
#include "game/services/PluginsInitialization.h"
#include "game/world/LightsController.h"
#include "game/world/MyVehicleViewConfig.h"
#include "game/world/PlayerController.h"
#include "game/world/VehicleCameraAngles.h"
#include "kits/vehicle/VehicleCameraController.h"

#include <iterator>

namespace game {

CONVOY_REGISTER(LevelsUIManager)

void DialogScreen::Reflect(engine::RecordBuilder<DialogScreen>& r) {
    r.Field("_ScreenName", &DialogScreen::_ScreenName);
    r.Field("ScreenObject", &DialogScreen::ScreenObject);
    r.Field("isActive", &DialogScreen::isActive);
}

void LevelsUIManager::Reflect(engine::TypeBuilder<LevelsUIManager>& t) {
    using L = LevelsUIManager;
    t.Field("changeTaskButton", &L::changeTaskButton);
    t.Field("Canvases", &L::Canvases);
    t.Field("Screens", &L::Screens);
    t.Field("pausePress", &L::pausePress);
    t.Field("robbersAttackPopUp", &L::robbersAttackPopUp);
    t.Field("weaponSelectionObject", &L::weaponSelectionObject);
    t.Field("ObjectivePanelText", &L::ObjectivePanelText);
    t.Field("RocketUI", &L::RocketUI);
    t.Field("GunUI", &L::GunUI);
    t.Field("hasLimitedGrenades", &L::hasLimitedGrenades);
    t.Field("isGrenadeCountInitialized", &L::isGrenadeCountInitialized);
    t.Field("grenadeCount", &L::grenadeCount);
    t.Field("FPSMoveUI", &L::FPSMoveUI);
    t.Field("FPSShootingUI", &L::FPSShootingUI);
    t.Field("armouredVanUI", &L::armouredVanUI);
    t.Field("_timer", &L::_timer);
    t.Field("ParkingBar", &L::ParkingBar);
    // DeactiveScreen is overloaded for a ScreenName and an int, so the cast is needed to pick the
    // int form.
    t.Operation("DeactiveScreen", static_cast<void (L::*)(int)>(&L::DeactiveScreen));
    t.Operation("LockCanvases", &L::LockCanvases);
    t.Operation("Pause", &L::Pause);
    t.Operation("PauseGameforVideo", &L::PauseGameforVideo);
    t.Operation("Resume", &L::Resume);
    t.Operation("RobbersAttackAlert", &L::RobbersAttackAlert);
    t.Operation("OpenWeaponSelection", &L::OpenWeaponSelection);
    t.Operation("GotoMainMenu", &L::GotoMainMenu);
    t.Operation("Restart", &L::Restart);
    t.Operation("GotoNextLevel", &L::GotoNextLevel);
    t.Operation("OpenRateUs", &L::OpenRateUs);
    t.Operation("RateUs", &L::RateUs);
    t.Operation("RateUsLikeIt", &L::RateUsLikeIt);
    t.Operation("RateUsDismiss", &L::RateUsDismiss);
    // LockScreens passes this same name to Invoke for the pop-up's timed closing, so keep the two
    // strings alike.
    t.Operation("PopUpScreenOk", &L::PopUpScreenOk);
    t.Operation("ShowTimeRewardedVideoScreen", &L::ShowTimeRewardedVideoScreen);
    t.Operation("ShowTimeRewardedScreen", &L::ShowTimeRewardedScreen);
    t.Operation("WatchVideo", &L::WatchVideo);
    t.Operation("GetReward", &L::GetReward);
    t.Operation("NoRewardForUser", &L::NoRewardForUser);
    t.Operation("DismissRewardedVideoScreen", &L::DismissRewardedVideoScreen);
    t.Operation("ShowHealthRewardedVideoScreen", &L::ShowHealthRewardedVideoScreen);
    t.Operation("ShowHealthRewardedScreen", &L::ShowHealthRewardedScreen);
    t.Operation("WatchHealthVideo", &L::WatchHealthVideo);
    t.Operation("GetHealthReward", &L::GetHealthReward);
    t.Operation("NoHealthRewardForUser", &L::NoHealthRewardForUser);
    t.Operation("DismissHealthRewardedVideoScreen", &L::DismissHealthRewardedVideoScreen);
    t.Operation("onRewardedVideoCompleted", &L::onRewardedVideoCompleted);
    t.Operation("RewardedVideoComp", &L::RewardedVideoComp);
    t.Operation("ShowParkingBar", &L::ShowParkingBar);

    t.Field("weaponParent", &L::weaponParent);
    t.Field("StartWeapon", &L::StartWeapon);
    t.Field("weaponNo", &L::weaponNo);
    t.Field("rocketIndex", &L::rocketIndex);
    t.Field("isOpen", &L::isOpen);
    t.Field("findAmmoPickupsDialog", &L::findAmmoPickupsDialog);
    t.Field("healthBar", &L::healthBar);
    t.Field("ForwardGearUI", &L::ForwardGearUI);
    t.Field("ReverseGearUI", &L::ReverseGearUI);
    t.Field("LeftIndicatorOnButton", &L::LeftIndicatorOnButton);
    t.Field("RightIndicatorOnButton", &L::RightIndicatorOnButton);
    t.Field("BothIndicatorOnButton", &L::BothIndicatorOnButton);
    t.Field("HeadLightsOnButton", &L::HeadLightsOnButton);
    t.Field("CameraButtonsSelected", &L::CameraButtonsSelected);
    t.Field("CameraViewLabel", &L::CameraViewLabel);
    t.Field("blinkPanel", &L::blinkPanel);
    t.Field("NotificationPanelText", &L::NotificationPanelText);
    t.Field("Sit", &L::Sit);
    t.Field("Stand", &L::Stand);
    t.Field("FireDisabler", &L::FireDisabler);
    t.Field("UsePickupButton", &L::UsePickupButton);
    t.Field("attackPopUp", &L::attackPopUp);
    t.Operation("InitWeapons", &L::InitWeapons);
    t.Operation("HighlightWeaponUI", &L::HighlightWeaponUI);
    t.Operation("SelectWeapon", &L::SelectWeapon);
    t.Operation("ShowGunSelection", &L::ShowGunSelection);
    t.Operation("ShowFindAmmoDialog", &L::ShowFindAmmoDialog);
    t.Operation("ActivateRocket", &L::ActivateRocket);
    t.Operation("ResetRocket", &L::ResetRocket);
    t.Operation("Crouch", &L::Crouch);
    t.Operation("SetForwardGear", &L::SetForwardGear);
    t.Operation("LeftIndicatorOn", &L::LeftIndicatorOn);
    t.Operation("RightIndicatorOn", &L::RightIndicatorOn);
    t.Operation("BothIndicatorOn", &L::BothIndicatorOn);
    t.Operation("HeadLightsOn", &L::HeadLightsOn);
    t.Operation("ResetOnIndicators", &L::ResetOnIndicators);
    t.Operation("SetLeftCamera", &L::SetLeftCamera);
    t.Operation("SetRightCamera", &L::SetRightCamera);
    t.Operation("SetFrontReverseCamera", &L::SetFrontReverseCamera);
    t.Operation("SetTopCamera", &L::SetTopCamera);
    t.Operation("SetFrontForwardCamera", &L::SetFrontForwardCamera);
    t.Operation("SetBackCamera", &L::SetBackCamera);
    t.Operation("ResetCameraButtons", &L::ResetCameraButtons);
    t.Operation("NextCameraView", &L::NextCameraView);
    t.Operation("EnableBlinkPanel", &L::EnableBlinkPanel);
}

namespace {
// Checked in this order when asking whether another exclusive screen is up.
constexpr ScreenName kExclusive[] = {
    ScreenName::LevelCompleteScreen,     ScreenName::LastLevelCompleteScreen,
    ScreenName::TimesUpScreen,           ScreenName::GameOverScreen,
    ScreenName::TimeRewardedVideoScreen, ScreenName::BulletRewardedVideoScreen};
constexpr float kTimeRewardSeconds = 120.0f;
constexpr float kOfferDelay = 1.0f;
// A pop-up closes by itself after this time, unless its button closes it earlier.
constexpr float kPopUpSeconds = 2.0f;
constexpr float kFreeModeRewardHealth = 300.0f;
// Applied to the level's own health entry and cut to a whole number: an entry of 150 gives 112.5,
// which becomes 112.
constexpr float kStoryRewardHealthShare = 0.75f;
// Given in both modes, next to the kit's health, which is a separate value.
constexpr float kPlayerRewardHealth = 200.0f;
} // namespace

void LevelsUIManager::MakeSingleton(bool shouldUsePreviousObject, bool shouldDestroyOnLoad) {
    game::MakeSingleton(*this, instance, shouldUsePreviousObject, shouldDestroyOnLoad);
}

void LevelsUIManager::Awake() {
    MakeSingleton(false, true);
    m_audioSource = GetComponent<engine::AudioSource>();
    if (engine::GameObject* button = changeTaskButton) button->SetActive(false);
    // Without an entry an exclusive screen can never be claimed or shown: a content error.
    for (ScreenName s : kExclusive)
        if (!Find(s))
            engine::Log::Error("LevelsUIManager on '", gameObject().Path(), "': Screens has no entry for ",
                               ScreenNameText(s));
}

// ---- screens ----

const DialogScreen* LevelsUIManager::Find(ScreenName name) const {
    // The first entry with the name wins, and setIsScreenActive writes its flag to that same one.
    // LockScreens and DeactiveScreen, in contrast, act on every entry with the name.
    for (const DialogScreen& s : Screens)
        if (s._ScreenName == name) return &s;
    return nullptr;
}

engine::GameObject* LevelsUIManager::getScreenObject(ScreenName uiName) const {
    const DialogScreen* s = Find(uiName);
    return s ? s->ScreenObject.get() : nullptr;
}

bool LevelsUIManager::getIsScreenActive(ScreenName uiName) const {
    const DialogScreen* s = Find(uiName);
    return s && s->isActive;
}

// A screen counts as up when it is claimed or when its object is visible, since a claim can come
// well before the screen does. A screen never blocks itself, and one without an entry blocks
// nobody.
bool LevelsUIManager::checkOtherScreenActiveInHierarchy(ScreenName anotherScName, ScreenName ScName) const {
    if (anotherScName == ScName) return false;
    const DialogScreen* s = Find(anotherScName);
    if (!s) return false;
    engine::GameObject* o = s->ScreenObject;
    return s->isActive || (o && o->activeInHierarchy());
}

bool LevelsUIManager::isAnotherScreenActiveInHierarchy(ScreenName ScName) const {
    for (ScreenName other : kExclusive)
        if (checkOtherScreenActiveInHierarchy(other, ScName)) return true;
    return false;
}

// Names that are not exclusive are ignored. While another exclusive screen is up, nothing changes,
// for false as well as for true, so an old claim has to be dropped before a new one can be made.
void LevelsUIManager::setIsScreenActive(ScreenName uiName, bool isActive) {
    if (!IsExclusiveScreen(uiName)) return;
    for (DialogScreen& s : Screens)
        if (s._ScreenName == uiName) {
            if (!isAnotherScreenActiveInHierarchy(uiName)) s.isActive = isActive;
            return;
        }
}

// Showing and hiding here touches only the objects; the `isActive` flags keep their values. Resume
// passes `none` with hiding on, which closes the screens entered under any other name.
void LevelsUIManager::LockScreens(ScreenName screenName, bool shouldHideOtherScreens) {
    // Index, not iterators: showing a screen may open the rate-us screen, which walks the list again.
    for (size_t i = 0; i < Screens.size(); ++i) {
        engine::GameObject* o = Screens[i].ScreenObject;
        if (Screens[i]._ScreenName == screenName) {
            if (!IsExclusiveScreen(screenName)) {
                if (o) o->SetActive(true);
                if (screenName == ScreenName::PopUpScreen) Invoke("PopUpScreenOk", kPopUpSeconds);
            } else if (!isAnotherScreenActiveInHierarchy(screenName)) {
                // The check is repeated at this point because callers such as NoRewardForUser come
                // here without a claim.
                if (o) o->SetActive(true);
                // This enters LockScreens again with hiding off, so the screen just shown stays up
                // beneath the rate-us screen.
                OpenRateUs();
            }
        } else if (shouldHideOtherScreens && o) {
            o->SetActive(false);
        }
    }
    // Started whether or not the screen could be shown, so a refused exclusive screen still plays
    // its cue.
    StartSequence("PlayScreenSounds", PlayScreenSounds(screenName));
}

// Leaves `isActive` as it is. For an exclusive screen the caller must drop the claim as well, or
// it goes on blocking the others.
void LevelsUIManager::DeactiveScreen(ScreenName screenName) {
    for (DialogScreen& s : Screens)
        if (s._ScreenName == screenName)
            if (engine::GameObject* o = s.ScreenObject) o->SetActive(false);
}

void LevelsUIManager::LockCanvases(bool shouldEnable) {
    for (const auto& c : Canvases)
        if (engine::GameObject* o = c) o->SetActive(shouldEnable);
}

engine::Sequence LevelsUIManager::PlayScreenSounds(ScreenName screenName) {
    // A zero wait resumes on the next frame even while paused.
    co_await engine::WaitSeconds(0);
    GamePlaySoundManager* cues = GamePlaySoundManager::Current();
    if (!cues) co_return;
    // Only failing, running out of time and completing have a cue; other names end here silently.
    switch (screenName) {
    case ScreenName::GameOverScreen:
        cues->SetLevelFailSound();
        break;
    case ScreenName::TimesUpScreen:
        cues->SetTimesUpSound();
        break;
    case ScreenName::LevelCompleteScreen:
    case ScreenName::LastLevelCompleteScreen:
        cues->SetLevelCompleteSound();
        break;
    default:
        break;
    }
}

// ---- pause ----

void LevelsUIManager::MuteForPause(bool shouldMute) {
    // Without a SoundManager nothing is muted, and the pause still works through the time scale.
    if (SoundManager* sound = SoundManager::instance) {
        sound->MuteSounds(shouldMute);
        // The level's own music; without one the other music sources are left as they are.
        if (!m_audioSource) m_audioSource = GetComponent<engine::AudioSource>();
        if (engine::AudioSource* music = m_audioSource) sound->MuteMusic(music, shouldMute);
    }
}

void LevelsUIManager::Pause() {
    // The flag is shared with PauseGameforVideo, so the pause button does nothing while an offer
    // or the robbers' alert holds the game.
    if (pausePress) return;
    MuteForPause(true);
    pausePress = true;
    engine::Time::SetTimeScale(0.0f);
    LockScreens(ScreenName::PauseScreen, true);
}

// Stops the game without showing a screen, which is left to the caller. Unlike Pause it has no
// guard and applies its settings each time.
void LevelsUIManager::PauseGameforVideo() {
    pausePress = true;
    MuteForPause(true);
    engine::Time::SetTimeScale(0.0f);
}

// The claims are dropped before the pause check, so this also frees the exclusive screens when the
// game was not paused. The rest runs only after a pause: time starts again, the screens close and
// the sound returns.
void LevelsUIManager::Resume() {
    for (ScreenName s : {ScreenName::GameOverScreen, ScreenName::BulletRewardedVideoScreen,
                         ScreenName::TimesUpScreen, ScreenName::TimeRewardedVideoScreen,
                         ScreenName::LevelCompleteScreen, ScreenName::LastLevelCompleteScreen})
        setIsScreenActive(s, false);
    if (!pausePress) return;
    pausePress = false;
    engine::Time::SetTimeScale(1.0f);
    LockScreens(ScreenName::none, true);
    MuteForPause(false);
}

void LevelsUIManager::RobbersAttackAlert(bool shouldShowPopup) {
    if (engine::GameObject* popUp = robbersAttackPopUp) popUp->SetActive(shouldShowPopup);
    // Ending the alert goes through Resume and therefore also closes whatever screens are open.
    if (shouldShowPopup)
        PauseGameforVideo();
    else
        Resume();
}

void LevelsUIManager::OpenWeaponSelection(bool shouldOpen) {
    if (engine::GameObject* selection = weaponSelectionObject) selection->SetActive(shouldOpen);
    if (shouldOpen) {
        PauseGameforVideo();
    } else {
        Resume();
        // Pressing the remembered button from code makes the weapon highlighted last the one in
        // use. It comes after Resume, so the game is already running when the button's listeners
        // are called.
        if (engine::Button* start = StartWeapon) start->onClick.Invoke();
    }
}

// ---- leaving the level ----

void LevelsUIManager::GotoMainMenu() {
    // A paused level leaves the time scale at 0, so it is set back before the scene changes.
    // Restart does the same.
    engine::Time::SetTimeScale(1.0f);
    if (SceneController* sc = SceneController::instance) sc->GotoMainMenu();
}

void LevelsUIManager::Restart() {
    engine::Time::SetTimeScale(1.0f);
    if (SceneController* sc = SceneController::instance) sc->ReloadScene();
}

void LevelsUIManager::GotoNextLevel() {
    SceneController* sc = SceneController::instance;
    if (!sc) return;
    // The level is raised on the SceneController because LevelsController reads it from there in
    // its Start. It must be raised before the scene change is requested.
    sc->currentLevel += 1;
    sc->PreviousScene();
}

// ---- rate us, pop-up ----

void LevelsUIManager::OpenRateUs() {
    // LockScreens calls this for each exclusive screen it shows, offers included. Level 3 asks
    // without looking at the stored key; level 7 asks only while the key is absent.
    const int level = SceneController::Level();
    if (level == 3 || (level == 7 && !engine::Prefs::HasKey(PrefKeys::RateUs)))
        LockScreens(ScreenName::RateUsScreen, false);
}

void LevelsUIManager::RateUs() { GameConstants::Invoke(GameConstants::RateUs); }

void LevelsUIManager::RateUsLikeIt() {
    DeactiveScreen(ScreenName::RateUsScreen);
    RateUs();
}

void LevelsUIManager::RateUsDismiss() { DeactiveScreen(ScreenName::RateUsScreen); }

void LevelsUIManager::PopUpScreenOk() { DeactiveScreen(ScreenName::PopUpScreen); }

// ---- time offer ----

void LevelsUIManager::ShowTimeRewardedVideoScreen() {
    if (Timer* timer = _timer) timer->SetLevelCompleteTime();
    // The check for other screens is made after this delay and not now. A level that is completed
    // within that second keeps its screen, and the offer is dropped.
    Invoke("ShowTimeRewardedScreen", kOfferDelay);
}

void LevelsUIManager::ShowTimeRewardedScreen() {
    // Leaving before the pause matters: otherwise a dropped offer would leave the game frozen with
    // no screen of its own to resume from.
    if (isAnotherScreenActiveInHierarchy(ScreenName::TimeRewardedVideoScreen)) return;
    PauseGameforVideo();
    setIsScreenActive(ScreenName::TimesUpScreen, false);
    // Claimed first, then shown. The claim keeps other exclusive screens away while the offer
    // waits for an answer.
    setIsScreenActive(ScreenName::TimeRewardedVideoScreen, true);
    LockScreens(ScreenName::TimeRewardedVideoScreen, false);
}

void LevelsUIManager::WatchVideo() {
    // The callbacks hold a Ref and test it, so an answer that arrives once this object is gone
    // does nothing.
    engine::Ref<LevelsUIManager> self = this;
    bool requested = RewardedVideoHandler::RequestVideo(
        RewardedVideoType::TimeReward,
        [self] {
            if (self) self->onRewardedVideoCompleted();
        },
        [self] {
            if (self) self->TimeOfferWithoutVideo();
        });
    // When no video can be requested, the player gets the time without one.
    if (!requested) GetReward();
}

void LevelsUIManager::GetReward() {
    setIsScreenActive(ScreenName::TimesUpScreen, false);
    setIsScreenActive(ScreenName::TimeRewardedVideoScreen, false);
    if (Timer* timer = _timer) {
        timer->TimesUp = false;
        // The limit is a moment on the level's clock and not a remaining span. A reward paid 95
        // seconds into the level sets it to 215. `TimesUp` is cleared along with it so that the
        // timer counts as running again.
        timer->LevelTime = engine::Time::TimeSinceLevelLoad() + kTimeRewardSeconds;
    }
    Resume();
}

// Works only once the offer is neither visible nor claimed, since LockScreens refuses the times-up
// screen until then.
void LevelsUIManager::NoRewardForUser() { LockScreens(ScreenName::TimesUpScreen, false); }

// Resume has to come first: it closes the offer and drops its claim, which lets the times-up
// screen through. Time is running again afterwards.
void LevelsUIManager::DismissRewardedVideoScreen() {
    Resume();
    LockScreens(ScreenName::TimesUpScreen, false);
}

// The offer is hidden and its claim dropped before the times-up screen is asked for. Unlike a
// dismissal, this does not call Resume, so the game stays paused.
void LevelsUIManager::TimeOfferWithoutVideo() {
    DeactiveScreen(ScreenName::TimeRewardedVideoScreen);
    setIsScreenActive(ScreenName::TimeRewardedVideoScreen, false);
    NoRewardForUser();
}

// ---- health offer ----

void LevelsUIManager::ShowHealthRewardedVideoScreen() {
    if (Timer* timer = _timer) timer->SetLevelCompleteTime();
    Invoke("ShowHealthRewardedScreen", kOfferDelay);
}

void LevelsUIManager::ShowHealthRewardedScreen() {
    // With another exclusive screen up, only the pause is skipped. The calls below still run, and
    // each makes its own check.
    if (!isAnotherScreenActiveInHierarchy(ScreenName::BulletRewardedVideoScreen)) PauseGameforVideo();
    setIsScreenActive(ScreenName::GameOverScreen, false);
    setIsScreenActive(ScreenName::BulletRewardedVideoScreen, true);
    LockScreens(ScreenName::BulletRewardedVideoScreen, false);
}

void LevelsUIManager::WatchHealthVideo() {
    // Without an ads manager the health is given at once, with no video.
    if (!AdsManagerWrapper::Instance) {
        GetHealthReward();
        return;
    }
    if (PluginsInitialization::isPluginInitialized) {
        engine::Ref<LevelsUIManager> self = this;
        RewardedVideoHandler::RequestVideo(
            RewardedVideoType::HealthReward,
            [self] {
                if (self) self->onRewardedVideoCompleted();
            },
            [self] {
                if (self) self->HealthOfferWithoutVideo();
            });
    }
    PluginsInitialization::isRewarded = false;
}

void LevelsUIManager::GetHealthReward() {
    setIsScreenActive(ScreenName::GameOverScreen, false);
    setIsScreenActive(ScreenName::BulletRewardedVideoScreen, false);
    // Health is restored before the game resumes, so time does not run on with the player still at
    // the old value.
    RestoreHealth();
    Resume();
}

void LevelsUIManager::RestoreHealth() {
    HealthRewardTarget* player = engine::FindObjectOfType<HealthRewardTarget>();
    if (!player) {
        engine::Log::Warning("LevelsUIManager: no first-person player to restore health to");
        return;
    }
    // Mode 0 is story mode, where the kit's health depends on the level. The other modes get a
    // fixed amount.
    if (SceneController::Mode() != 0) {
        player->SetKitPlayerHealth(kFreeModeRewardHealth);
    } else {
        GameController* gc = GameController::instance;
        LevelsController* levels = gc ? gc->m_levelController.get() : nullptr;
        float health = 0;
        // If the level has no health entry, the kit's health stays as it is; the player's own
        // health and control are still restored below.
        if (levels && levels->LevelHealthOf(levels->currentLevel, health))
            player->SetKitPlayerHealth(
                static_cast<float>(static_cast<int>(kStoryRewardHealthShare * health)));
    }
    player->SetPlayerHealth(kPlayerRewardHealth);
    player->RestoreControl();
}

void LevelsUIManager::NoHealthRewardForUser() {
    // Dropping the claim lets the game-over screen through, provided the offer's object is hidden
    // already.
    setIsScreenActive(ScreenName::BulletRewardedVideoScreen, false);
    LockScreens(ScreenName::GameOverScreen, false);
}

void LevelsUIManager::DismissHealthRewardedVideoScreen() {
    // Closes the offer's object, which would otherwise still count as up and block the game-over
    // screen.
    Resume();
    setIsScreenActive(ScreenName::BulletRewardedVideoScreen, false);
    LockScreens(ScreenName::GameOverScreen, false);
}

void LevelsUIManager::HealthOfferWithoutVideo() {
    // Must come before NoHealthRewardForUser, which drops only the claim and does not hide the
    // offer. The game stays paused.
    DeactiveScreen(ScreenName::BulletRewardedVideoScreen);
    NoHealthRewardForUser();
}

// ---- reward completion ----

void LevelsUIManager::onRewardedVideoCompleted() {
    RewardedVideoHandler::CompleteOnce([this] { RewardedVideoComp(); });
}

void LevelsUIManager::RewardedVideoComp() {
    // The reward follows the type stored in the shared handler at the moment of completion; the
    // video callback itself does not say which offer it belongs to. Other types give nothing here.
    switch (RewardedVideoHandler::instance.m_rewardedVideoType) {
    case RewardedVideoType::TimeReward:
        GetReward();
        break;
    case RewardedVideoType::HealthReward:
        GetHealthReward();
        break;
    default:
        break;
    }
}

// ---- parking bar ----

void LevelsUIManager::ShowParkingBar(bool shouldShow) {
    engine::GameObject* bar = ParkingBar;
    // Returns when the bar is already as wanted, so repeated calls do not claim or release the
    // screen again.
    if (!bar || bar->activeInHierarchy() == shouldShow) return;
    bar->SetActive(shouldShow);
    GameController* gc = GameController::instance;
    LevelsController* levels = gc ? gc->m_levelController.get() : nullptr;
    // During the last task the visible bar already claims the complete screen, so a times-up claim
    // is refused while the player is parking. Hiding the bar releases it, and ChangeTask, which
    // hides the bar first, then makes its own claim.
    if (levels && levels->m_level.isLastTask())
        setIsScreenActive(SceneController::Level() < static_cast<int>(levels->levelTime.size())
                              ? ScreenName::LevelCompleteScreen
                              : ScreenName::LastLevelCompleteScreen,
                          shouldShow);
}

// ---- HUD: weapons ----

namespace {
// Unset references are skipped, so a HUD may leave out some of these pieces.
void Show(const engine::Ref<engine::GameObject>& object, bool shouldShow) {
    if (engine::GameObject* o = object) o->SetActive(shouldShow);
}
} // namespace

void LevelsUIManager::Start() { InitWeapons(); }

void LevelsUIManager::InitWeapons() {
    engine::Transform* buttons = weaponParent;
    if (!buttons) return;
    // The carried weapon number is used as the button's child index, with 0 as the fallback when
    // there is no SceneController. An index outside the children, or a child without a button, is
    // logged and nothing is pressed.
    const int gun = SceneController::instance ? SceneController::instance->currentWeapon : 0;
    engine::Transform* child = gun >= 0 && gun < buttons->childCount() ? buttons->GetChild(gun) : nullptr;
    engine::Button* button = child ? child->GetComponent<engine::Button>() : nullptr;
    if (!button) {
        engine::Log::Error("LevelsUIManager on '", gameObject().Path(), "': no weapon button ", gun,
                           " under '", buttons->gameObject().Path(), "'");
        return;
    }
    // Set before the press, so OpenWeaponSelection has a button to press even if no listener calls
    // HighlightWeaponUI.
    StartWeapon = button;
    // As if pressed, also while the weapon panel is hidden or the button not yet usable.
    button->onClick.Invoke();
}

// Refreshes the whole row and not just the pressed slot. In each slot child 0 is the selection
// mark and child 1 is shown while the gun is not owned.
void LevelsUIManager::HighlightWeaponUI(engine::Button* pressedButton) {
    if (!pressedButton) return;
    engine::Transform& pressed = pressedButton->transform();
    if (engine::Transform* row = pressed.parent()) {
        const int pressedIndex = pressed.GetSiblingIndex();
        for (int i = 0; i < row->childCount(); ++i) {
            engine::Transform* slot = row->GetChild(i);
            // The slot's position is the gun number in the prefs key, so reordering the buttons
            // changes which gun each one checks. Only a stored 1 counts as owned.
            const bool owned = engine::Prefs::GetInt(PrefKeys::Gun(i)) == 1;
            if (slot->childCount() > 0) slot->GetChild(0)->gameObject().SetActive(i == pressedIndex);
            if (auto* button = slot->GetComponent<engine::Button>()) button->SetInteractable(owned);
            if (slot->childCount() > 1) slot->GetChild(1)->gameObject().SetActive(!owned);
        }
    }
    StartWeapon = pressedButton;
}

HudWeaponTarget* LevelsUIManager::FirstPersonWeapons() const {
    // The player the first-person camera belongs to, else whichever the scene has.
    GameController* gc = GameController::instance;
    if (engine::GameObject* camera = gc ? gc->fpsCamera.get() : nullptr)
        if (auto* target = camera->GetComponentInParent<HudWeaponTarget>(true)) return target;
    return engine::FindObjectOfType<HudWeaponTarget>(true);
}

void LevelsUIManager::SelectWeapon(int weaponNo) {
    // The parameter hides the field of the same name, hence `this->`. The number is kept even if
    // no player is found to switch weapons.
    this->weaponNo = weaponNo;
    if (HudWeaponTarget* weapons = FirstPersonWeapons()) weapons->SelectWeapon(weaponNo);
}

// The flag decides, not the panel's real state, and it flips even when no panel is passed.
void LevelsUIManager::ShowGunSelection(engine::GameObject* GunSelectionParent) {
    if (GunSelectionParent) GunSelectionParent->SetActive(!isOpen);
    isOpen = !isOpen;
}

void LevelsUIManager::ShowFindAmmoDialog() { Show(findAmmoPickupsDialog, true); }

void LevelsUIManager::ActivateRocket() {
    HudWeaponTarget* weapons = FirstPersonWeapons();
    // The arsenal's own order says where its launcher is.
    if (weapons && weapons->LauncherWeapon() >= 0) rocketIndex = weapons->LauncherWeapon();
    // Comes before the selection, while the earlier weapon is still in hand, because that is the
    // weapon that returns once the rocket's target is down.
    if (weapons) m_rocketConfig = weapons->PrepareRocket(rocketIndex);
    SelectWeapon(rocketIndex);
}

engine::Sequence LevelsUIManager::ResetRocket() {
    co_await engine::WaitSeconds(0);
    ActivateRocket();
}

void LevelsUIManager::Crouch() {
    // Asks the current player and not the first-person camera, so a vehicle without such a
    // component ignores the button.
    engine::GameObject* player = currentVehicle();
    if (auto* input = player ? player->GetComponentInChildren<HudWeaponTarget>(true) : nullptr)
        input->SetCrouchHold(true);
}

// ---- HUD: vehicle and player ----

void LevelsUIManager::SetHealth(float current, float total) {
    // A total of 0 gives an empty bar instead of a division by zero; 75 of 300 fills a quarter.
    // Values above the total are not cut here.
    if (engine::Image* bar = healthBar) bar->SetFillAmount(total != 0 ? current / total : 0.0f);
}

void LevelsUIManager::SetForwardGear(bool isForward) {
    Show(ForwardGearUI, isForward);
    Show(ReverseGearUI, !isForward);
}

// Despite the name this is whichever player is current, on foot too: Crouch looks for the walker's
// input through it.
engine::GameObject* LevelsUIManager::currentVehicle() const {
    GameController* gc = GameController::instance;
    PlayerController* players = gc ? gc->m_playerController.get() : nullptr;
    return players ? players->m_player() : nullptr;
}

// Null when the current player has no camera angles, which SelectCamera takes as being on foot.
VehicleCameraAngles* LevelsUIManager::m_VehicleCameraAngles() const {
    engine::GameObject* player = currentVehicle();
    return player ? player->GetComponentInChildren<VehicleCameraAngles>(true) : nullptr;
}

// Takes the vehicle from the roster by the carried index and not from currentVehicle, so the light
// buttons reach the chosen vehicle even while the player is on foot.
LightsController* LevelsUIManager::RosterLights() const {
    GameController* gc = GameController::instance;
    PlayerController* players = gc ? gc->m_playerController.get() : nullptr;
    if (!players) return nullptr;
    const int index = SceneController::instance ? SceneController::instance->currentVehicle : 0;
    if (index < 0 || index >= static_cast<int>(players->Vehicles.size())) {
        engine::Log::Error("LevelsUIManager: no roster entry ", index, " for the light buttons");
        return nullptr;
    }
    engine::GameObject* vehicle = players->Vehicles[static_cast<size_t>(index)].VehicleObject;
    return vehicle ? vehicle->GetComponentInChildren<LightsController>(true) : nullptr;
}

// Clears only the button marks; the lights themselves are not told.
void LevelsUIManager::ResetOnIndicators() {
    Show(LeftIndicatorOnButton, false);
    Show(RightIndicatorOnButton, false);
    Show(BothIndicatorOnButton, false);
}

void LevelsUIManager::LeftIndicatorOn(bool shouldTurnOn) {
    // Clearing first keeps at most one of the three marks visible, and passing false leaves none.
    ResetOnIndicators();
    Show(LeftIndicatorOnButton, shouldTurnOn);
    if (LightsController* lights = RosterLights()) lights->SwitchLeftIndicator(shouldTurnOn);
}

void LevelsUIManager::RightIndicatorOn(bool shouldTurnOn) {
    ResetOnIndicators();
    Show(RightIndicatorOnButton, shouldTurnOn);
    if (LightsController* lights = RosterLights()) lights->SwitchRightIndicator(shouldTurnOn);
}

void LevelsUIManager::BothIndicatorOn(bool shouldTurnOn) {
    ResetOnIndicators();
    Show(BothIndicatorOnButton, shouldTurnOn);
    if (LightsController* lights = RosterLights()) lights->SwitchBothIndicators(shouldTurnOn);
}

void LevelsUIManager::HeadLightsOn(bool shouldTurnOn) {
    // Kept apart from the indicators: head lights may be on together with any of them.
    Show(HeadLightsOnButton, shouldTurnOn);
    if (LightsController* lights = RosterLights()) lights->SwitchHeadLights(shouldTurnOn);
}

void LevelsUIManager::ResetCameraButtons() {
    const CameraAngles& marks = CameraButtonsSelected;
    for (const auto* mark : {&marks.LeftCamera, &marks.RightCamera, &marks.FrontCameraReverse,
                             &marks.TopCamera, &marks.FrontCameraForward, &marks.BackCamera})
        Show(*mark, false);
}

namespace {
// The views one camera button steps through, and the names it shows.
struct CameraView {
    // A pointer to a member, because the same choice is applied to two CameraAngles objects: the
    // button marks of the HUD and the angles of the vehicle.
    engine::Ref<engine::GameObject> CameraAngles::*angle;
    const char* name;
};
// The order here is the order of stepping, and `cameraView_` is an index into this table.
constexpr CameraView kCameraViews[] = {
    {&CameraAngles::BackCamera, "BACK"},   {&CameraAngles::FrontCameraForward, "FRONT"},
    {&CameraAngles::TopCamera, "TOP"},     {&CameraAngles::LeftCamera, "LEFT"},
    {&CameraAngles::RightCamera, "RIGHT"}, {&CameraAngles::FrontCameraReverse, "REVERSE"}};
} // namespace

void LevelsUIManager::NextCameraView() {
    // Wraps round after the last view: with six entries, index 5 leads to 6 % 6 = 0, the back
    // view.
    const int next = (cameraView_ + 1) % static_cast<int>(std::size(kCameraViews));
    const CameraView& v = kCameraViews[next];
    // The same two views are quiet on foot as with their direct buttons, so both ways of choosing
    // a view behave alike.
    SelectCamera(v.angle, v.angle == &CameraAngles::BackCamera || v.angle == &CameraAngles::FrontCameraForward);
}

void LevelsUIManager::SelectCamera(engine::Ref<engine::GameObject> CameraAngles::*angle, bool quietOnFoot) {
    // Runs before the vehicle is looked up, so the label and the stepping position move on foot as
    // well. It also lets NextCameraView continue from a view picked directly.
    for (size_t i = 0; i < std::size(kCameraViews); ++i)
        if (kCameraViews[i].angle == angle) {
            cameraView_ = static_cast<int>(i);
            SetUiText(CameraViewLabel, kCameraViews[i].name);
        }
    ResetCameraButtons();
    Show(CameraButtonsSelected.*angle, true);
    VehicleCameraAngles* angles = m_VehicleCameraAngles();
    if (!angles) {
        // On foot the front-forward and back buttons only move the mark; the others expect a
        // vehicle, so without one they are a scene error, reported and skipped.
        if (!quietOnFoot)
            engine::Log::Warning("LevelsUIManager: the current player has no camera angles for this view");
        return;
    }
    GameController* gc = GameController::instance;
    kits::VehicleCameraController* camera = gc ? gc->vehicleCamera.get() : nullptr;
    MyVehicleViewConfig* view = CameraAngles::ConfigOf(angles->m_cameraAngles.*angle);
    // Needs both the follow camera and the vehicle's config for this angle; if either is missing,
    // only the mark and label change.
    if (camera && view) camera->Configure(view);
}

void LevelsUIManager::SetLeftCamera() { SelectCamera(&CameraAngles::LeftCamera, false); }
void LevelsUIManager::SetRightCamera() { SelectCamera(&CameraAngles::RightCamera, false); }
void LevelsUIManager::SetFrontReverseCamera() { SelectCamera(&CameraAngles::FrontCameraReverse, false); }
void LevelsUIManager::SetTopCamera() { SelectCamera(&CameraAngles::TopCamera, false); }
void LevelsUIManager::SetFrontForwardCamera() { SelectCamera(&CameraAngles::FrontCameraForward, true); }
void LevelsUIManager::SetBackCamera() { SelectCamera(&CameraAngles::BackCamera, true); }

// ---- the flash that ends a task ----

void LevelsUIManager::EnableBlinkPanel() {
    // With a panel present, ending the task is left to the flash, so this method must not call
    // ChangeTask as well or a task would be skipped.
    if (ResetBlink* blink = blinkPanel) {
        blink->EnableBlinkPanel();
        return;
    }
    // Without a flash nothing would ever end the task: it ends at once.
    GameController* gc = GameController::instance;
    if (LevelsController* levels = gc ? gc->m_levelController.get() : nullptr) levels->ChangeTask();
}

} // namespace game
