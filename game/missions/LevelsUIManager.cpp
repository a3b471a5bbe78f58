#include "game/missions/LevelsUIManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Fields.h"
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
#include "game/missions/LevelsController.h"
#include "game/missions/Timer.h"
#include "game/services/AdsManagerWrapper.h"
#include "game/services/PluginsInitialization.h"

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
}

namespace {
// Checked in this order when asking whether another exclusive screen is up.
constexpr ScreenName kExclusive[] = {
    ScreenName::LevelCompleteScreen,     ScreenName::LastLevelCompleteScreen,
    ScreenName::TimesUpScreen,           ScreenName::GameOverScreen,
    ScreenName::TimeRewardedVideoScreen, ScreenName::BulletRewardedVideoScreen};
constexpr float kTimeRewardSeconds = 120.0f;
constexpr float kOfferDelay = 1.0f;
constexpr float kPopUpSeconds = 2.0f;
constexpr float kFreeModeRewardHealth = 300.0f;
constexpr float kStoryRewardHealthShare = 0.75f;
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

void LevelsUIManager::setIsScreenActive(ScreenName uiName, bool isActive) {
    if (!IsExclusiveScreen(uiName)) return;
    for (DialogScreen& s : Screens)
        if (s._ScreenName == uiName) {
            if (!isAnotherScreenActiveInHierarchy(uiName)) s.isActive = isActive;
            return;
        }
}

void LevelsUIManager::LockScreens(ScreenName screenName, bool shouldHideOtherScreens) {
    // Index, not iterators: showing a screen may open the rate-us screen, which walks the list again.
    for (size_t i = 0; i < Screens.size(); ++i) {
        engine::GameObject* o = Screens[i].ScreenObject;
        if (Screens[i]._ScreenName == screenName) {
            if (!IsExclusiveScreen(screenName)) {
                if (o) o->SetActive(true);
                if (screenName == ScreenName::PopUpScreen) Invoke("PopUpScreenOk", kPopUpSeconds);
            } else if (!isAnotherScreenActiveInHierarchy(screenName)) {
                if (o) o->SetActive(true);
                OpenRateUs();
            }
        } else if (shouldHideOtherScreens && o) {
            o->SetActive(false);
        }
    }
    StartSequence("PlayScreenSounds", PlayScreenSounds(screenName));
}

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
    if (SoundManager* sound = SoundManager::instance) {
        sound->MuteSounds(shouldMute);
        sound->MuteMusic(m_audioSource, shouldMute);
    }
}

void LevelsUIManager::Pause() {
    if (pausePress) return;
    MuteForPause(true);
    pausePress = true;
    engine::Time::SetTimeScale(0.0f);
    LockScreens(ScreenName::PauseScreen, true);
}

void LevelsUIManager::PauseGameforVideo() {
    pausePress = true;
    MuteForPause(true);
    engine::Time::SetTimeScale(0.0f);
}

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
        // The start weapon is pressed again here once the weapon buttons exist.
    }
}

// ---- leaving the level ----

void LevelsUIManager::GotoMainMenu() {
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
    sc->currentLevel += 1;
    sc->PreviousScene();
}

// ---- rate us, pop-up ----

void LevelsUIManager::OpenRateUs() {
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
    Invoke("ShowTimeRewardedScreen", kOfferDelay);
}

void LevelsUIManager::ShowTimeRewardedScreen() {
    if (isAnotherScreenActiveInHierarchy(ScreenName::TimeRewardedVideoScreen)) return;
    PauseGameforVideo();
    setIsScreenActive(ScreenName::TimesUpScreen, false);
    setIsScreenActive(ScreenName::TimeRewardedVideoScreen, true);
    LockScreens(ScreenName::TimeRewardedVideoScreen, false);
}

void LevelsUIManager::WatchVideo() {
    engine::Ref<LevelsUIManager> self = this;
    bool requested = RewardedVideoHandler::RequestVideo(
        RewardedVideoType::TimeReward,
        [self] {
            if (self) self->onRewardedVideoCompleted();
        },
        [self] {
            if (self) self->TimeOfferWithoutVideo();
        });
    if (!requested) GetReward();
}

void LevelsUIManager::GetReward() {
    setIsScreenActive(ScreenName::TimesUpScreen, false);
    setIsScreenActive(ScreenName::TimeRewardedVideoScreen, false);
    if (Timer* timer = _timer) {
        timer->TimesUp = false;
        timer->LevelTime = engine::Time::TimeSinceLevelLoad() + kTimeRewardSeconds;
    }
    Resume();
}

void LevelsUIManager::NoRewardForUser() { LockScreens(ScreenName::TimesUpScreen, false); }

void LevelsUIManager::DismissRewardedVideoScreen() {
    Resume();
    LockScreens(ScreenName::TimesUpScreen, false);
}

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
    if (!isAnotherScreenActiveInHierarchy(ScreenName::BulletRewardedVideoScreen)) PauseGameforVideo();
    setIsScreenActive(ScreenName::GameOverScreen, false);
    setIsScreenActive(ScreenName::BulletRewardedVideoScreen, true);
    LockScreens(ScreenName::BulletRewardedVideoScreen, false);
}

void LevelsUIManager::WatchHealthVideo() {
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
    RestoreHealth();
    Resume();
}

void LevelsUIManager::RestoreHealth() {
    HealthRewardTarget* player = engine::FindObjectOfType<HealthRewardTarget>();
    if (!player) {
        engine::Log::Warning("LevelsUIManager: no first-person player to restore health to");
        return;
    }
    if (SceneController::Mode() != 0) {
        player->SetKitPlayerHealth(kFreeModeRewardHealth);
    } else {
        GameController* gc = GameController::instance;
        LevelsController* levels = gc ? gc->m_levelController.get() : nullptr;
        float health = 0;
        if (levels && levels->LevelHealthOf(levels->currentLevel, health))
            player->SetKitPlayerHealth(
                static_cast<float>(static_cast<int>(kStoryRewardHealthShare * health)));
    }
    player->SetPlayerHealth(kPlayerRewardHealth);
    player->RestoreControl();
}

void LevelsUIManager::NoHealthRewardForUser() {
    setIsScreenActive(ScreenName::BulletRewardedVideoScreen, false);
    LockScreens(ScreenName::GameOverScreen, false);
}

void LevelsUIManager::DismissHealthRewardedVideoScreen() {
    Resume();
    setIsScreenActive(ScreenName::BulletRewardedVideoScreen, false);
    LockScreens(ScreenName::GameOverScreen, false);
}

void LevelsUIManager::HealthOfferWithoutVideo() {
    DeactiveScreen(ScreenName::BulletRewardedVideoScreen);
    NoHealthRewardForUser();
}

// ---- reward completion ----

void LevelsUIManager::onRewardedVideoCompleted() {
    RewardedVideoHandler::CompleteOnce([this] { RewardedVideoComp(); });
}

void LevelsUIManager::RewardedVideoComp() {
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
    if (!bar || bar->activeInHierarchy() == shouldShow) return;
    bar->SetActive(shouldShow);
    GameController* gc = GameController::instance;
    LevelsController* levels = gc ? gc->m_levelController.get() : nullptr;
    if (levels && levels->m_level.isLastTask())
        setIsScreenActive(SceneController::Level() < static_cast<int>(levels->levelTime.size())
                              ? ScreenName::LevelCompleteScreen
                              : ScreenName::LastLevelCompleteScreen,
                          shouldShow);
}

} // namespace game
