#pragma once

#include "engine/core/Component.h"

namespace game {

class PlayerController;

// A task in which the player walks, with or without the bag of money, to a marked spot. The spot is
// a ParkingController placed in the task: walking into it ends the task.
class PlayerMoveTaskController : public engine::Behaviour {
    CONVOY_COMPONENT(PlayerMoveTaskController, engine::Behaviour)
public:
    static constexpr const char* MoneyBagName = "Money Bag";

    engine::Ref<PlayerController> m_playerController;
    bool hasDollarBagInHand = false;

    void OnEnable() override;
    // Shows or hides each bag named MoneyBagName anywhere under the player.
    static void ShowMoneyBag(engine::GameObject& player, bool show);

    static void Reflect(engine::TypeBuilder<PlayerMoveTaskController>& t);
};

} // namespace game
