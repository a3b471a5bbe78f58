#include "game/world/TrafficController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/serialize/Fields.h"
#include "kits/waypoints/WaypointMover.h"

#include <algorithm>

namespace game {

CONVOY_REGISTER(TrafficController)

void TrafficController::Reflect(engine::TypeBuilder<TrafficController>&) {}

bool TrafficController::Blocks(const engine::Collider& other) const {
    const engine::Engine& e = engine::Engine::Current();
    const int layer = other.gameObject().layer();
    // The player at the wheel or on foot, or another car.
    return layer == e.NameToLayer("Player") || layer == e.NameToLayer("PlayerBody") ||
           layer == e.NameToLayer("Traffic");
}

void TrafficController::PauseMover(float seconds) {
    if (auto* mover = GetComponent<kits::waypoints::WaypointMover>()) mover->Pause(seconds);
}

void TrafficController::OnEnable() {
    blockers_.clear();
    if (auto* mover = GetComponent<kits::waypoints::WaypointMover>()) mover->Resume();
}

bool TrafficController::ForgetVanished() {
    const size_t before = blockers_.size();
    blockers_.erase(std::remove_if(blockers_.begin(), blockers_.end(),
                                   [](const engine::Ref<engine::Collider>& c) {
                                       return !c || !c->IsActiveAndEnabled();
                                   }),
                    blockers_.end());
    return blockers_.size() != before;
}

void TrafficController::Update() {
    // Something in front that is switched off or removed never leaves the zone: it goes here.
    if (ForgetVanished() && blockers_.empty()) PauseMover(ResumeAfter);
}

void TrafficController::OnTriggerEnter(engine::Collider& other) {
    if (!Blocks(other)) return;
    auto same = [&other](const engine::Ref<engine::Collider>& c) { return c.get() == &other; };
    if (std::none_of(blockers_.begin(), blockers_.end(), same)) blockers_.emplace_back(&other);
    PauseMover(0);
}

void TrafficController::OnTriggerExit(engine::Collider& other) {
    if (!Blocks(other)) return;
    blockers_.erase(std::remove_if(blockers_.begin(), blockers_.end(),
                                   [&other](const engine::Ref<engine::Collider>& c) { return c.get() == &other; }),
                    blockers_.end());
    ForgetVanished();
    // It drives on 10 s after the last of them has gone; each leaving one restarts the wait.
    PauseMover(blockers_.empty() ? ResumeAfter : 0);
}

} // namespace game
