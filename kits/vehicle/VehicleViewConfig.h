#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

namespace kits {

// A camera viewpoint of a vehicle: what the follow camera looks at or sits at, its mode, and the
// distances it keeps while following from this viewpoint.
class VehicleViewConfig : public engine::Behaviour {
    CONVOY_COMPONENT(VehicleViewConfig, engine::Behaviour)
public:
    engine::Ref<engine::Transform> lookAtPoint; // this object's own transform when unset
    int mode = 1;                               // 0 fixed, 1 smooth follow, 2 orbit
    engine::Ref<engine::Transform> orbitView;
    engine::Ref<engine::Transform> driverView;
    float viewDistance = 10.0f;
    float viewHeight = 3.5f;
    float viewDamping = 3.0f;
    float viewMinDistance = 3.8f;
    float viewMinHeight = 0.0f;

    engine::Transform& LookAt() const;

    static void Reflect(engine::TypeBuilder<VehicleViewConfig>& t);
};

} // namespace kits
