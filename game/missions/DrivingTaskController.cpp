/*
 * Sets the scene up for a driving task: shows or hides the waypoint track and, for a battle,
 * switches the traffic off and starts a timed sequence. When the timer runs out, the sequence
 * finds the player's VanController through the type registry and calls its operation by name.
 * Without a game controller nothing is set up.
 */
#include "game/missions/DrivingTaskController.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "game/missions/GameController.h"
#include "game/world/PlayerController.h"

namespace game {

CONVOY_REGISTER(DrivingTaskController)

void DrivingTaskController::Reflect(engine::TypeBuilder<DrivingTaskController>& t) {
    using D = DrivingTaskController;
    t.Field("shouldBattle", &D::shouldBattle);
    t.Field("shouldKeepWaypointsTrack", &D::shouldKeepWaypointsTrack);
    t.Field("drivingTimer", &D::drivingTimer);
    t.Field("m_PlayerController", &D::m_PlayerController);
    t.Operation("StartAttack", &D::StartAttack);
}

void DrivingTaskController::OnEnable() {
    GameController* gc = GameController::instance;
    if (!gc) return;
    m_PlayerController = gc->m_playerController;
    if (engine::GameObject* track = gc->VanWaypointManager) track->SetActive(shouldKeepWaypointsTrack);
    if (shouldBattle) {
        StartSequence("StartAttack", StartAttack());
        // Traffic is only switched off here, not back on, so a driving task without a battle
        // leaves it as it finds it.
        if (engine::GameObject* traffic = gc->Traffic) traffic->SetActive(false);
    }
}

engine::Sequence DrivingTaskController::StartAttack() {
    co_await engine::WaitSeconds(drivingTimer);
    // The player is looked up after the wait, so the vehicle in use at that moment is the one
    // addressed.
    PlayerController* players = m_PlayerController;
    engine::GameObject* player = players ? players->m_player() : nullptr;
    if (!player) co_return;
    // The convoy's van takes over where the driven van stands; a van without the convoy part (or a
    // build without it) simply drives on.
    const engine::TypeInfo* van = engine::TypeRegistry::Get().Find("VanController");
    if (!van) co_return;
    if (engine::Component* c = player->GetComponent(*van)) c->CallOperation("ActivateAIVehicle");
}

} // namespace game
