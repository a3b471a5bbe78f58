#include "game/world/people/BankManController.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"

namespace game {

CONVOY_REGISTER(BankManController)

void BankManController::Reflect(engine::TypeBuilder<BankManController>& t) {
    t.Field("dollarBag", &BankManController::dollarBag);
}

} // namespace game
