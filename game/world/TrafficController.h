#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace game {

// On a civilian car that drives its route with the waypoint mover: the trigger volume in front of
// it holds the car while the player or another car is there, and lets it drive on 10 s after the
// last of them has gone.
class TrafficController : public engine::Behaviour {
    CONVOY_COMPONENT(TrafficController, engine::Behaviour)
public:
    static constexpr float ResumeAfter = 10.0f;

    // Switched back on (the traffic returns after a battle), a car drives on: what stopped it may
    // have gone while it was off, and whatever is still in front stops it again at once.
    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // How many of the player's or other cars' colliders are in front of it now.
    int blockers() const { return static_cast<int>(blockers_.size()); }

    static void Reflect(engine::TypeBuilder<TrafficController>& t);

private:
    bool Blocks(const engine::Collider& other) const;
    void PauseMover(float seconds);
    // Forgets colliders that left the scene without leaving the zone; true when some were.
    bool ForgetVanished();

    std::vector<engine::Ref<engine::Collider>> blockers_;
};

} // namespace game
