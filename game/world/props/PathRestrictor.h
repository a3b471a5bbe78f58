#pragma once

#include "engine/core/Component.h"

namespace game {

// An invisible wall for the player alone: anything else that runs into it finds it open, and it
// closes again once that thing has gone through.
class PathRestrictor : public engine::Behaviour {
    CONVOY_COMPONENT(PathRestrictor, engine::Behaviour)
public:
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<PathRestrictor>& t);

private:
    static bool IsPlayer(const engine::GameObject& o);
    void SetSolid(bool solid);

    // Others inside the opened wall; it closes when the last has left.
    int passing_ = 0;
};

// A trigger that switches on another trigger when anything enters it.
class EdgeClimbTriggerActivate : public engine::Behaviour {
    CONVOY_COMPONENT(EdgeClimbTriggerActivate, engine::Behaviour)
public:
    engine::Ref<engine::Collider> triggerToActivate;

    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<EdgeClimbTriggerActivate>& t);
};

} // namespace game
