#pragma once

#include "engine/core/Component.h"

namespace game {

// A robber's health: the gunman on a robbers' car, a robber on foot. Shots, blasts and the van's
// gun take hit points off; at none the robber is dead for good (isDead) and its car's gunfire stops.
class EnemyVehicleCharacterDamage : public engine::Behaviour {
    CONVOY_COMPONENT(EnemyVehicleCharacterDamage, engine::Behaviour)
public:
    float hitPoints = 100;
    float initialHitPoints = 0;
    bool isDead = false;

    void ApplyDamage(float damage);

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<EnemyVehicleCharacterDamage>& t);
};

} // namespace game
