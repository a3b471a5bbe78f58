/*
 * Hands the scene over to a task's player each time the task object is enabled. OnEnable fetches
 * the PlayerController from the GameController, selects the roster entry for m_playerName, places
 * it and lets LockVehicles switch to it. Without a GameController, a PlayerController or a
 * matching entry it stops early and the later steps do not run. The HUD steps need a
 * LevelsUIManager and are skipped without one. currentVehicleNo is the state shared with the
 * PlayerController: placing and switching both act on the entry it selects.
 */
#include "game/world/PlayerConfig.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Text.h"
#include "game/missions/CameraViewTaskController.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/world/CameraPlayerController.h"
#include "game/world/PlayerController.h"

namespace game {

CONVOY_REGISTER(PlayerConfig)

void PlayerConfig::Reflect(engine::TypeBuilder<PlayerConfig>& t) {
    using P = PlayerConfig;
    t.Field("m_playerName", &P::m_playerName);
    t.Field("hasPlayerStartingPoint", &P::hasPlayerStartingPoint);
    t.Field("useThirdPersonTransform", &P::useThirdPersonTransform);
    t.Field("useFirstPersonTransform", &P::useFirstPersonTransform);
    t.Field("playerTransform", &P::playerTransform);
    t.Field("m_playerController", &P::m_playerController);
    t.Field("gameControllerInstance", &P::gameControllerInstance);
    t.Field("m_levelUIManager", &P::m_levelUIManager);
    t.Field("shouldShowRobbersAttackAlert", &P::shouldShowRobbersAttackAlert);
    t.Field("shouldShowText", &P::shouldShowText);
    t.Field("objectiveText", &P::objectiveText);
    t.Field("hasRocketUI", &P::hasRocketUI);
    t.Field("hasGrenadeUI", &P::hasGrenadeUI);
    t.Field("hasGunUI", &P::hasGunUI);
    t.Field("hasPlayerInitialized", &P::hasPlayerInitialized);
}

void PlayerConfig::OnEnable() {
    gameControllerInstance = GameController::instance;
    GameController* gc = gameControllerInstance;
    if (!gc) return;
    m_playerController = gc->m_playerController;
    m_levelUIManager = LevelsUIManager::instance;
    PlayerController* players = m_playerController;
    if (!players) {
        engine::Log::Error("PlayerConfig on '", gameObject().Path(),
                           "': the GameController has no PlayerController");
        return;
    }
    // A camera-view task picks which of the rig's cameras films it.
    if (auto* view = GetComponent<CameraViewTaskController>())
        if (auto* rig = players->GetComponentInChildren<CameraPlayerController>(true))
            rig->LockObjects(view->cameraObjectId, true);
    // The entry is selected before ChooseStartingPoint because SetPlayerStartingPoint moves
    // whichever entry currentVehicleNo names. A name missing from the roster gives -1, which ends
    // the setup here.
    players->currentVehicleNo = players->getVehicleIndex(m_playerName);
    if (players->currentVehicleNo < 0) {
        engine::Log::Error("PlayerConfig on '", gameObject().Path(), "': the roster has no player ",
                           static_cast<int>(m_playerName));
        return;
    }
    ChooseStartingPoint(*players);
    players->currentVehicleNo = players->getVehicleIndex(m_playerName);
    players->LockVehicles();
    // The HUD comes after LockVehicles, because a switch there runs LockUIs, which resets the
    // panel groups and could undo what is set here.
    if (LevelsUIManager* ui = m_levelUIManager) {
        if (shouldShowRobbersAttackAlert) ui->RobbersAttackAlert(true);
        SetUpHud(*ui);
    }
    hasPlayerInitialized = true;
}

void PlayerConfig::ChooseStartingPoint(PlayerController& players) {
    engine::Transform& task = transform();
    playerTransform = task.childCount() > 0 ? task.GetChild(0) : nullptr;
    engine::GameObject* from = nullptr;
    // The flags are tried in this order, so useThirdPersonTransform wins when several are set.
    // With none set the player is not moved, though playerTransform already holds the first child
    // or null.
    if (useThirdPersonTransform) {
        from = players.getVehicle(PlayerName::BankMan);
    } else if (useFirstPersonTransform) {
        int fps = players.getVehicleIndex(PlayerName::FPS);
        if (fps >= 0)
            from = PlayerController::FirstPersonPlayerObject(players.Vehicles[static_cast<size_t>(fps)]);
    } else if (hasPlayerStartingPoint) {
        // A task object without children passes null here, and SetPlayerStartingPoint then moves
        // nothing.
        players.SetPlayerStartingPoint(playerTransform);
        return;
    } else {
        return;
    }
    if (!from) {
        engine::Log::Error("PlayerConfig on '", gameObject().Path(),
                           "': no player to take the starting pose from");
        return;
    }
    playerTransform = &from->transform();
    hasPlayerStartingPoint = true;
    players.SetPlayerStartingPoint(playerTransform);
}

void PlayerConfig::SetUpHud(LevelsUIManager& ui) const {
    if (shouldShowText)
        if (engine::Text* text = ui.ObjectivePanelText) {
            text->SetText(objectiveText);
            if (engine::Transform* panel = text->transform().parent()) panel->gameObject().SetActive(true);
        }
    if (engine::GameObject* rocket = ui.RocketUI) rocket->SetActive(hasRocketUI);
    if (engine::GameObject* gun = ui.GunUI) gun->SetActive(hasGunUI);
    // The count restarts only when the task asks for the other state (limited or unlimited).
    if (!ui.isGrenadeCountInitialized || ui.hasLimitedGrenades == hasGrenadeUI) {
        // For example, with hasLimitedGrenades true, a task with hasGrenadeUI true makes the two
        // equal, so the flag turns false and the text becomes UnlimitedGrenades. The next such
        // task finds them different and leaves the count alone.
        ui.isGrenadeCountInitialized = true;
        ui.hasLimitedGrenades = !hasGrenadeUI;
        if (engine::Text* count = ui.grenadeCount)
            count->SetText(ui.hasLimitedGrenades ? LimitedGrenades : UnlimitedGrenades);
    }
    if (!ui.hasLimitedGrenades)
        if (engine::Text* count = ui.grenadeCount)
            if (count->transform().childCount() > 0)
                count->transform().GetChild(0)->gameObject().SetActive(false);
}

} // namespace game
