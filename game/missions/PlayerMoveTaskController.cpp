#include "game/missions/PlayerMoveTaskController.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "game/missions/GameController.h"
#include "game/world/PlayerController.h"
#include "game/world/people/BankManController.h"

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
    // The bank man's own bag when he has one; otherwise the bag in the player's hands, wherever the
    // player's model holds it. Either is shown for this task or hidden.
    if (auto* bankMan = player->GetComponentInChildren<BankManController>(true); bankMan && bankMan->dollarBag) {
        bankMan->dollarBag->SetActive(hasDollarBagInHand);
        return;
    }
    ShowMoneyBag(*player, hasDollarBagInHand);
}

void PlayerMoveTaskController::ShowMoneyBag(engine::GameObject& player, bool show) {
    std::vector<engine::Transform*> pending{&player.transform()};
    for (size_t i = 0; i < pending.size(); ++i)
        for (engine::Transform* c : pending[i]->children()) {
            if (c->gameObject().name() == MoneyBagName) c->gameObject().SetActive(show);
            pending.push_back(c);
        }
}

} // namespace game
