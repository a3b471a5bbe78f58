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
    PlayerController* players = gc->m_playerController;
    if (!players) return nullptr;
    if (const VehicleProperties* entry = players->current())
        if (engine::GameObject* rider = PlayerController::FirstPersonPlayerObject(*entry);
            rider && rider->activeInHierarchy())
            return rider;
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
