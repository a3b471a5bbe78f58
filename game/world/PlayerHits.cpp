/*
 * Picks the object robbers go after and turns their hits into harm to an ArmouredGunController.
 * Damage and RunOver both find that component through HealthOf, on the object hit or else among
 * its parents, so a hit on a child collider still counts. Damage leaves the outcome to
 * ApplyDamage, while RunOver skips it and kills directly.
 */
#include "game/world/PlayerHits.h"

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "game/core/Constants.h"
#include "game/fps/ArmouredGunController.h"
#include "game/missions/GameController.h"
#include "game/world/PlayerController.h"
#include "kits/fps/KitPlayer.h"

namespace game::PlayerHits {

engine::GameObject* Target() {
    GameController* gc = GameController::instance;
    PlayerController* players = gc ? gc->m_playerController.get() : nullptr;
    engine::GameObject* player = players ? players->m_player() : nullptr;
    if (player)
        if (auto* health = player->GetComponentInChildren<ArmouredGunController>()) return &health->gameObject();
    if (auto* health = engine::FindObjectOfType<ArmouredGunController>()) return &health->gameObject();
    if (engine::GameObject* tagged = engine::GameObject::FindWithTag(Constants::PlayerTag)) return tagged;
    return player;
}

namespace {
ArmouredGunController* HealthOf(engine::GameObject& o) {
    if (auto* h = o.GetComponent<ArmouredGunController>()) return h;
    return o.GetComponentInParent<ArmouredGunController>();
}
} // namespace

bool Damage(engine::GameObject& hit, float amount, engine::Transform* attacker, bool melee) {
    ArmouredGunController* health = HealthOf(hit);
    if (!health) return false;
    health->ApplyDamage(amount, attacker ? &attacker->gameObject() : nullptr, melee);
    return true;
}

bool RunOver(engine::GameObject& target, engine::Transform* attacker) {
    ArmouredGunController* health = HealthOf(target);
    // A player already down is refused, so a second car does not run Die again.
    if (!health || !health->alive()) return false;
    engine::EventLog::Write("player run over by " + (attacker ? attacker->gameObject().Path() : std::string("?")));
    // Both hit point counts reach zero before Die, so code run by the death sees none left.
    // KitPlayer is looked for on the target itself, not on its parents.
    health->hitPoints = 0;
    if (auto* kit = target.GetComponent<kits::fps::KitPlayer>()) kit->hitPoints = 0;
    health->Die();
    return true;
}

} // namespace game::PlayerHits
