#include "game/world/MyVehicleViewConfig.h"

#include "engine/serialize/Fields.h"

namespace game {

CONVOY_REGISTER(MyVehicleViewConfig)

// Every field comes from the kit's view configuration.
void MyVehicleViewConfig::Reflect(engine::TypeBuilder<MyVehicleViewConfig>&) {}

} // namespace game
