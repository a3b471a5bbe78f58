#pragma once

#include "engine/core/Component.h"

namespace kits::fps {
class NpcAI;
}

namespace game {

class EnemyVehicleCharacterDamage;

// A robber fighting on foot: his AI hunts the player in play, his bullets hurt the player (or
// whatever else they strike, by the weapon rules), and he stops fighting when he is down.
class RobberOnFoot : public engine::Behaviour {
    CONVOY_COMPONENT(RobberOnFoot, engine::Behaviour)
public:
    engine::Ref<kits::fps::NpcAI> m_ai;
    engine::Ref<EnemyVehicleCharacterDamage> m_health;

    void Awake() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<RobberOnFoot>& t);

private:
    float lastHitPoints_ = -1;
};

// Makes a robber on foot crouch inside zones tagged "EnemyCrouchArea" and stand when he leaves.
class EnemyTriggerController : public engine::Behaviour {
    CONVOY_COMPONENT(EnemyTriggerController, engine::Behaviour)
public:
    engine::Ref<kits::fps::NpcAI> m_ai;

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<EnemyTriggerController>& t);
};

} // namespace game
