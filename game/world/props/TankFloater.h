#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Rigidbody;
}

namespace game {

// Keeps a body (a tank, a boat) afloat: an uplift that grows with depth below the water line,
// damped so it settles, and a buoyancy centre that rocks slowly fore and aft.
class TankFloater : public engine::Behaviour {
    CONVOY_COMPONENT(TankFloater, engine::Behaviour)
public:
    float waterLevel = 0;
    float floatHeight = 0;
    engine::Vector3 buoyancyCentreOffset;
    float bounceDamp = 0;
    float minBuoyancyCentreOffset = -0.25f;
    float maxBuoyancyCentreOffset = 0;
    float direction = 0;
    float floatingSpeed = 10;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<engine::GameObject> Water;

    static constexpr float RockStep = 0.001f;

    // The upward force (per unit mass) at a point this deep, before damping; none above the band.
    static float ForceFactor(float pointHeight, float waterLevel, float floatHeight);

    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<TankFloater>& t);
};

} // namespace game
