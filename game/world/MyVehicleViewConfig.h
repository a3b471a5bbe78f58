#pragma once

#include "kits/vehicle/VehicleViewConfig.h"

namespace game {

// A named camera viewpoint of one of the player's vehicles. It is the vehicle kit's view
// configuration (look-at point, mode, follow distances), so the follow camera takes it as it is.
class MyVehicleViewConfig : public kits::VehicleViewConfig {
    CONVOY_COMPONENT(MyVehicleViewConfig, kits::VehicleViewConfig)
public:
    static void Reflect(engine::TypeBuilder<MyVehicleViewConfig>& t);
};

} // namespace game
