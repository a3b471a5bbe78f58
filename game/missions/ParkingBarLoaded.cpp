#include "game/missions/ParkingBarLoaded.h"

#include "engine/serialize/Fields.h"
#include "game/missions/LevelsController.h"

namespace game {

CONVOY_REGISTER(ParkingBarLoaded)

void ParkingBarLoaded::Reflect(engine::TypeBuilder<ParkingBarLoaded>& t) {
    t.Field("levelController", &ParkingBarLoaded::levelController);
}

} // namespace game
