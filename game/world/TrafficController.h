#pragma once

#include "engine/core/Component.h"

namespace game {

// On a civilian car that drives its route with the waypoint mover: the trigger volume in front of
// it holds the car while the player or another car is there, and lets it drive on 10 s after the
// last of them has gone.
class TrafficController : public engine::Behaviour {
    CONVOY_COMPONENT(TrafficController, engine::Behaviour)
public:
    static constexpr float ResumeAfter = 10.0f;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<TrafficController>& t);

private:
    bool Blocks(const engine::Collider& other) const;
    void PauseMover(float seconds);
};

} // namespace game
