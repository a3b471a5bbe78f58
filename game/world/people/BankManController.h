#pragma once

#include "engine/core/Component.h"

namespace game {

// Marks the bank man and holds the cash bag in his hand; a player-move task shows or hides it.
class BankManController : public engine::Behaviour {
    CONVOY_COMPONENT(BankManController, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> dollarBag;

    static void Reflect(engine::TypeBuilder<BankManController>& t);
};

} // namespace game
