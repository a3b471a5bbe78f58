#include "game/world/EnemyVehicleCharacterDamage.h"

#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "game/world/EnemyVehicleAttack.h"

#include <algorithm>

namespace game {

CONVOY_REGISTER(EnemyVehicleCharacterDamage)

void EnemyVehicleCharacterDamage::Reflect(engine::TypeBuilder<EnemyVehicleCharacterDamage>& t) {
    using D = EnemyVehicleCharacterDamage;
    t.Field("hitPoints", &D::hitPoints);
    t.Field("initialHitPoints", &D::initialHitPoints);
    t.Field("isDead", &D::isDead);
    t.Operation("ApplyDamage", &D::ApplyDamage);
}

void EnemyVehicleCharacterDamage::OnEnable() { initialHitPoints = hitPoints; }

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
}

} // namespace game
