#include "game/missions/PlayerMoveTaskController.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "game/missions/GameController.h"
#include "game/world/PlayerController.h"

#include <vector>

namespace game {

CONVOY_REGISTER(PlayerMoveTaskController)

void PlayerMoveTaskController::Reflect(engine::TypeBuilder<PlayerMoveTaskController>& t) {
    t.Field("hasDollarBagInHand", &PlayerMoveTaskController::hasDollarBagInHand);
}

void PlayerMoveTaskController::OnEnable() {
    GameController* gc = GameController::instance;
    m_playerController = gc ? gc->m_playerController.get() : nullptr;
    PlayerController* players = m_playerController;
    engine::GameObject* player = players ? players->m_player() : nullptr;
    if (!player) return;
    // The bag in the player's hands, wherever the player's model holds it, is shown for this task or
    // hidden.
    std::vector<engine::Transform*> pending{&player->transform()};
    for (size_t i = 0; i < pending.size(); ++i)
        for (engine::Transform* c : pending[i]->children()) {
            if (c->gameObject().name() == MoneyBagName) c->gameObject().SetActive(hasDollarBagInHand);
            pending.push_back(c);
        }
}

} // namespace game
