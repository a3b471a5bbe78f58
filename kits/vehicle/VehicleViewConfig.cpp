/*
 * Registers the viewpoint's settings as named fields and resolves which transform a camera should
 * look at.
 */
#include "kits/vehicle/VehicleViewConfig.h"

#include "engine/core/Transform.h"
#include "engine/serialize/Fields.h"

namespace kits {

using namespace engine;

CONVOY_REGISTER(VehicleViewConfig)

void VehicleViewConfig::Reflect(TypeBuilder<VehicleViewConfig>& t) {
    t.Field("lookAtPoint", &VehicleViewConfig::lookAtPoint);
    t.Field("mode", &VehicleViewConfig::mode);
    t.Field("orbitView", &VehicleViewConfig::orbitView);
    t.Field("driverView", &VehicleViewConfig::driverView);
    t.Field("viewDistance", &VehicleViewConfig::viewDistance);
    t.Field("viewHeight", &VehicleViewConfig::viewHeight);
    t.Field("viewDamping", &VehicleViewConfig::viewDamping);
    t.Field("viewMinDistance", &VehicleViewConfig::viewMinDistance);
    t.Field("viewMinHeight", &VehicleViewConfig::viewMinHeight);
}

// The reference is tested on every call, so a lookAtPoint that is set or cleared later takes
// effect at once, and callers get a transform without a null check.
Transform& VehicleViewConfig::LookAt() const { return lookAtPoint ? *lookAtPoint : transform(); }

} // namespace kits
