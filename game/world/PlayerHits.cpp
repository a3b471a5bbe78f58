#include "game/world/PlayerHits.h"

#include "engine/core/GameObject.h"
#include "engine/core/EventLog.h"
#include "game/core/Constants.h"
#include "game/missions/GameController.h"
#include "game/world/PlayerController.h"

#include <limits>

namespace game::PlayerHits {

engine::GameObject* Target() {
    GameController* gc = GameController::instance;
    if (!gc) return nullptr;
    // The first-person camera sits inside the player object it looks out of.
    if (engine::GameObject* camera = gc->fpsCamera)
        for (engine::Transform* t = &camera->transform(); t; t = t->parent())
            if (t->gameObject().CompareTag(Constants::PlayerTag) && t->gameObject().activeInHierarchy())
                return &t->gameObject();
    // The rider on the armoured van has left its roster entry for the van's roof; the active object
    // with the player tag is the one in play either way.
    if (engine::GameObject* tagged = engine::GameObject::FindWithTag(Constants::PlayerTag)) return tagged;
    PlayerController* players = gc->m_playerController;
    if (!players) return nullptr;
    return players->m_player();
}

void Damage(engine::GameObject& hit, float amount, engine::Transform* /*attacker*/, bool /*melee*/) {
    hit.SendMessage("ApplyDamage", amount, engine::SendOptions::DontRequireReceiver);
}

void RunOver(engine::GameObject& target, engine::Transform* attacker) {
    engine::EventLog::Write("player run over by " + (attacker ? attacker->gameObject().Path() : "?"));
    Damage(target, std::numeric_limits<float>::max(), attacker, true);
}

} // namespace game::PlayerHits
