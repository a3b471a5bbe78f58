/*
 * Tracks a van's progress along a route and hands its place to an armoured van. Trigger events
 * with waypoints update currentWaypoint, which is copied to the armoured van's nextPoint as it
 * changes; OnEnable reads it back the other way, so the two stay in step across hand-overs.
 * ActivateAIVehicle then moves the armoured van to this van's pose, swaps which of them is active
 * and switches the route object off.
 */
#include "game/world/VanController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/serialize/Fields.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/world/ArmouredVanController.h"

namespace game {

CONVOY_REGISTER(VanController)

void VanController::Reflect(engine::TypeBuilder<VanController>& t) {
    using V = VanController;
    t.Field("currentWaypoint", &V::currentWaypoint);
    t.Field("waypointManagerParent", &V::waypointManagerParent);
    t.Field("m_armouredVanController", &V::m_armouredVanController);
    t.Operation("ActivateAIVehicle", &V::ActivateAIVehicle);
}

void VanController::Start() {
    // A route supplied by the game controller replaces the one set in the scene; without it the
    // scene's own stays.
    if (GameController* gc = GameController::instance)
        if (engine::GameObject* route = gc->VanWaypointManager) waypointManagerParent = &route->transform();
}

void VanController::OnEnable() {
    if (ArmouredVanController* van = m_armouredVanController) currentWaypoint = van->nextPoint;
}

int VanController::WaypointNumber(engine::GameObject& object) const {
    engine::Transform* route = waypointManagerParent;
    if (!route) return -1;
    // Climbs from the object until its parent is the route, so a collider deep inside the route's
    // fourth child still gives 3. Running out of parents means it lies elsewhere.
    for (engine::Transform* t = &object.transform(); t; t = t->parent())
        if (t->parent() == route) return t->GetSiblingIndex();
    return -1;
}

void VanController::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("VanWaypoint")) return;
    const int entered = WaypointNumber(other.gameObject());
    if (entered < 0) return;
    engine::Transform* route = waypointManagerParent;
    const engine::Vector3 here = transform().position();
    // The recorded number may not fit this route, and GetChild below needs a valid index; if it
    // does not fit, the entered waypoint wins outright.
    const bool recordedExists = currentWaypoint >= 0 && currentWaypoint < route->childCount();
    // With waypoint 4 recorded at 10 m and 5 entered at 6 m, 5 is taken. With 5 recorded at 3 m
    // and 4 entered at 6 m, 5 stays, as it does on a tie.
    if (!recordedExists || engine::Vector3::Distance(here, route->GetChild(currentWaypoint)->position()) >
                               engine::Vector3::Distance(here, route->GetChild(entered)->position()))
        currentWaypoint = entered;
    if (ArmouredVanController* van = m_armouredVanController) van->nextPoint = currentWaypoint;
}

void VanController::ActivateAIVehicle() {
    ArmouredVanController* van = m_armouredVanController;
    if (!van) {
        engine::Log::Error("VanController on '", gameObject().Path(), "': no armoured van to hand over to");
        return;
    }
    if (LevelsUIManager* ui = LevelsUIManager::instance)
        if (engine::GameObject* popUp = ui->attackPopUp) popUp->SetActive(true);
    engine::Transform& armoured = van->transform();
    // The parent is changed first and the pose set after it, so the final pose is this van's,
    // whatever the new parent does to it.
    armoured.SetParent(transform().parent());
    armoured.SetPositionAndRotation(transform().position(), transform().rotation());
    // This van goes off before the other comes on, so the two are not active together in the same
    // spot.
    gameObject().SetActive(false);
    van->gameObject().SetActive(true);
    // The route's triggers stop; its waypoints still mark the way.
    if (engine::Transform* route = waypointManagerParent) route->gameObject().SetActive(false);
}

} // namespace game
