#include "game/world/TrafficController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/serialize/Fields.h"
#include "kits/waypoints/WaypointMover.h"

namespace game {

CONVOY_REGISTER(TrafficController)

void TrafficController::Reflect(engine::TypeBuilder<TrafficController>&) {}

bool TrafficController::Blocks(const engine::Collider& other) const {
    const engine::Engine& e = engine::Engine::Current();
    const int layer = other.gameObject().layer();
    return layer == e.NameToLayer("Player") || layer == e.NameToLayer("Traffic");
}

void TrafficController::PauseMover(float seconds) {
    if (auto* mover = GetComponent<kits::waypoints::WaypointMover>()) mover->Pause(seconds);
}

void TrafficController::OnTriggerEnter(engine::Collider& other) {
    if (Blocks(other)) PauseMover(0);
}

void TrafficController::OnTriggerExit(engine::Collider& other) {
    if (Blocks(other)) PauseMover(ResumeAfter);
}

} // namespace game
