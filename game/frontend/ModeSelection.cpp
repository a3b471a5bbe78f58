/*
 * Lets the player choose a mode and holds the choice in SceneController::modeNumber, 0 for story
 * and 1 for free, not in this component. Start sets it from the stored unlock, and
 * highlightSelectedMode reads it back to light the matching image. The unlock runs from WatchVideo
 * through the completion callback to GetReward, which stores it and reloads the scene, so that
 * OnEnable and Start see the new value.
 */
#include "game/frontend/ModeSelection.h"

#include "engine/platform/Prefs.h"
#include "engine/serialize/Fields.h"
#include "game/core/PrefKeys.h"
#include "game/core/RewardedVideoHandler.h"
#include "game/core/SceneController.h"
#include "game/frontend/MenuFlow.h"

namespace game {

CONVOY_REGISTER(ModeSelection)

namespace {
bool FreeModeUnlocked() { return engine::Prefs::GetInt(PrefKeys::ModeUnlocked) == 1; }
} // namespace

void ModeSelection::Reflect(engine::TypeBuilder<ModeSelection>& t) {
    t.Field("WatchVideoPanel", &ModeSelection::WatchVideoPanel);
    t.Field("VideoNotAvailableScreen", &ModeSelection::VideoNotAvailableScreen);
    t.Field("StoryModeSelectedImage", &ModeSelection::StoryModeSelectedImage);
    t.Field("FreeModeSelectedImage", &ModeSelection::FreeModeSelectedImage);
    t.Operation("StoryMode", &ModeSelection::StoryMode);
    t.Operation("FreeMode", &ModeSelection::FreeMode);
    t.Operation("NextScene", &ModeSelection::NextScene);
    t.Operation("PreviousScene", &ModeSelection::PreviousScene);
    t.Operation("WatchVideo", &ModeSelection::WatchVideo);
    t.Operation("onRewardedVideoCompleted", &ModeSelection::onRewardedVideoCompleted);
    t.Operation("GetReward", &ModeSelection::GetReward);
    t.Operation("NoRewardForUser", &ModeSelection::NoRewardForUser);
    t.Operation("CloseVideoNotAvailableScreen", &ModeSelection::CloseVideoNotAvailableScreen);
}

// This can hide the video panel but does not open it; while free mode is locked the panel stays as
// it was.
void ModeSelection::OnEnable() {
    if (FreeModeUnlocked())
        if (engine::GameObject* panel = WatchVideoPanel) panel->SetActive(false);
}

// Overwrites whatever modeNumber held before, so coming back to this menu selects the mode afresh
// from the unlock.
void ModeSelection::Start() {
    if (FreeModeUnlocked())
        FreeMode();
    else
        StoryMode();
}

void ModeSelection::StoryMode() {
    if (SceneController* flow = MenuFlow("ModeSelection.StoryMode")) flow->modeNumber = 0;
    highlightSelectedMode();
}

void ModeSelection::FreeMode() {
    if (SceneController* flow = MenuFlow("ModeSelection.FreeMode")) flow->modeNumber = 1;
    highlightSelectedMode();
}

void ModeSelection::highlightSelectedMode() {
    // Reads the instance directly, because StoryMode and FreeMode have already logged a missing
    // controller through MenuFlow. DefaultMode then decides which image is lit.
    SceneController* flow = SceneController::instance;
    int mode = flow ? flow->modeNumber : SceneController::DefaultMode;
    if (engine::GameObject* o = StoryModeSelectedImage) o->SetActive(mode == 0);
    if (engine::GameObject* o = FreeModeSelectedImage) o->SetActive(mode != 0);
}

void ModeSelection::NextScene() {
    SceneController* flow = MenuFlow("ModeSelection.NextScene");
    if (!flow) return;
    // Mode 0 goes to the next scene, and any other value opens the weapon selection.
    if (flow->modeNumber == 0)
        flow->NextScene();
    else
        flow->OpenWeaponSelectionScene();
}

void ModeSelection::PreviousScene() {
    if (SceneController* flow = MenuFlow("ModeSelection.PreviousScene")) flow->PreviousScene();
}

void ModeSelection::WatchVideo() {
    // The Ref lets a late callback notice that this menu has gone and do nothing.
    engine::Ref<ModeSelection> self = this;
    bool requested = RewardedVideoHandler::RequestVideo(
        RewardedVideoType::FreeModeReward,
        [self] {
            if (self) self->onRewardedVideoCompleted();
        },
        [self] {
            if (self) self->NoRewardForUser();
        });
    // When RequestVideo returns false the reward is given at once, without waiting for a callback.
    if (!requested) GetReward();
}

void ModeSelection::onRewardedVideoCompleted() {
    RewardedVideoHandler::CompleteOnce([this] { GetReward(); });
}

void ModeSelection::GetReward() {
    // Stored before the reload, since the reloaded menu reads it. Without a controller the unlock
    // is still kept, but the menu does not refresh.
    engine::Prefs::SetInt(PrefKeys::ModeUnlocked, 1);
    if (SceneController* flow = MenuFlow("ModeSelection.GetReward")) flow->ReloadScene();
}

void ModeSelection::NoRewardForUser() {
    if (engine::GameObject* o = VideoNotAvailableScreen) o->SetActive(true);
}

void ModeSelection::CloseVideoNotAvailableScreen() {
    if (engine::GameObject* o = VideoNotAvailableScreen) o->SetActive(false);
}

} // namespace game
