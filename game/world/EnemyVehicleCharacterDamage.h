#pragma once

#include "engine/core/Component.h"
#include "kits/weapons/Damage.h"

namespace game {

// A robber's health: the gunman on a robbers' car, a robber on foot. Shots, blasts and the van's
// gun take hit points off; at none the robber is dead for good (isDead), its car's gunfire stops and
// its shooting task counts it off.
class EnemyVehicleCharacterDamage : public engine::Behaviour, public kits::weapons::Damageable {
    CONVOY_COMPONENT(EnemyVehicleCharacterDamage, engine::Behaviour)
public:
    float hitPoints = 100;
    float initialHitPoints = 0;
    bool isDead = false;
    engine::Vector3 attackerPos2;
    engine::Vector3 attackDir2;
    bool explosionCheck = false;

    void ApplyDamage(float damage);

    kits::weapons::TargetKind targetKind() const override { return kits::weapons::TargetKind::Robber; }
    void ApplyDamage(const kits::weapons::Damage& damage) override;
    bool IsFinished() const override { return isDead; }

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<EnemyVehicleCharacterDamage>& t);
};

} // namespace game
