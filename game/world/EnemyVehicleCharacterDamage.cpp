#include "game/world/EnemyVehicleCharacterDamage.h"

#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "game/missions/ShootingTaskController.h"
#include "game/world/EnemyVehicleAttack.h"

#include <algorithm>

namespace game {

CONVOY_REGISTER(EnemyVehicleCharacterDamage)

void EnemyVehicleCharacterDamage::Reflect(engine::TypeBuilder<EnemyVehicleCharacterDamage>& t) {
    using D = EnemyVehicleCharacterDamage;
    t.Field("hitPoints", &D::hitPoints);
    t.Field("initialHitPoints", &D::initialHitPoints);
    t.Field("isDead", &D::isDead);
    t.Field("attackerPos2", &D::attackerPos2);
    t.Field("attackDir2", &D::attackDir2);
    t.Field("explosionCheck", &D::explosionCheck);
    t.Operation("ApplyDamage", static_cast<void (D::*)(float)>(&D::ApplyDamage));
}

void EnemyVehicleCharacterDamage::OnEnable() { initialHitPoints = hitPoints; }

void EnemyVehicleCharacterDamage::ApplyDamage(const kits::weapons::Damage& damage) {
    if (hitPoints > 0) {
        attackerPos2 = damage.attackerPosition;
        attackDir2 = damage.direction;
        explosionCheck = damage.explosion;
    }
    ApplyDamage(damage.amount);
}

void EnemyVehicleCharacterDamage::ApplyDamage(float damage) {
    if (hitPoints <= 0) {
        isDead = true;
        return;
    }
    hitPoints = std::max(hitPoints - damage, 0.0f);
    if (hitPoints > 0) return;
    isDead = true;
    // A dead gunman fires no more.
    if (auto* gun = GetComponent<EnemyVehicleAttack>()) gun->SetEnabled(false);
    engine::EventLog::Write("robber down " + gameObject().Path());
    if (ShootingTaskController* task = ShootingTaskController::Above(gameObject())) task->RemoveEnemy(&gameObject());
}

} // namespace game
