/*
 * Ties a robber's shooting AI to the rest of the fight. Awake looks up the AI and the damage
 * component and gives the AI a callback that turns its shots into damage. From then on Update
 * points the AI at the current player, rouses it when hit points drop and shuts it down on death.
 * The trigger controller is independent of this: it turns cover zone events into crouching and
 * standing on the AI of its own object.
 */
#include "game/world/RobberOnFoot.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RaycastHit.h"
#include "engine/serialize/Fields.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "game/world/PlayerHits.h"
#include "kits/fps/NpcAI.h"
#include "kits/weapons/Damage.h"

namespace game {

CONVOY_REGISTER(RobberOnFoot)
CONVOY_REGISTER(EnemyTriggerController)

void RobberOnFoot::Reflect(engine::TypeBuilder<RobberOnFoot>&) {}

void RobberOnFoot::Awake() {
    m_ai = GetComponent<kits::fps::NpcAI>();
    m_health = GetComponent<EnemyVehicleCharacterDamage>();
    kits::fps::NpcAI* ai = m_ai;
    if (!ai) return;
    // The AI keeps the callback, so it holds a Ref that can be tested instead of a bare this: a
    // shot landing after this component is gone does nothing.
    engine::Ref<RobberOnFoot> self(this);
    ai->onShotHit = [self](const engine::RaycastHit& hit, float damage) {
        if (!self || !hit.collider) return;
        engine::GameObject& struck = hit.collider->gameObject();
        // The player first; anything else takes the bullet as any weapon's.
        if (PlayerHits::Damage(struck, damage, &self->transform(), false)) return;
        kits::weapons::Damage d;
        d.amount = damage;
        d.point = hit.point;
        d.attacker = &self->transform();
        d.attackerPosition = self->transform().position();
        // Needs attackerPosition from the line before; the result points from the robber to the
        // spot he hit.
        d.direction = (hit.point - d.attackerPosition).Normalized();
        kits::weapons::DeliverHit(struck, d);
    };
}

void RobberOnFoot::Update() {
    kits::fps::NpcAI* ai = m_ai;
    if (!ai) return;
    // Death comes before targeting and alerting, so a dead robber is not sent hunting again.
    // Disabling the component ends these updates.
    if (EnemyVehicleCharacterDamage* health = m_health; health && health->isDead) {
        ai->StandDown();
        SetEnabled(false);
        return;
    }
    // The player in play changes as tasks hand over: hunt whoever it is now.
    engine::GameObject* player = PlayerHits::Target();
    ai->target = player ? &player->transform() : nullptr;
    // A robber who is shot knows where the fight is, seen or not.
    if (EnemyVehicleCharacterDamage* health = m_health) {
        // The field starts at -1, so the first pass just records. After that 100 falling to 80
        // alerts the AI, while a rise from 80 to 100 does not.
        if (lastHitPoints_ >= 0 && health->hitPoints < lastHitPoints_) ai->Alert();
        lastHitPoints_ = health->hitPoints;
    }
}

void EnemyTriggerController::Reflect(engine::TypeBuilder<EnemyTriggerController>&) {}

void EnemyTriggerController::OnEnable() { m_ai = GetComponent<kits::fps::NpcAI>(); }

void EnemyTriggerController::OnTriggerEnter(engine::Collider& other) {
    if (kits::fps::NpcAI* ai = m_ai; ai && other.CompareTag(kits::fps::NpcAI::CoverTag)) ai->SetCrouch(true);
}

void EnemyTriggerController::OnTriggerExit(engine::Collider& other) {
    if (kits::fps::NpcAI* ai = m_ai; ai && other.CompareTag(kits::fps::NpcAI::CoverTag)) ai->SetCrouch(false);
}

} // namespace game
