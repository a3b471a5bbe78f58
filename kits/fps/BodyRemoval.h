#pragma once

#include "engine/core/Component.h"

namespace kits::fps {

// Clears a body away a while after it fell: while enabled it counts down `bodyStayTime` and then
// removes its object. Disabled, it keeps the body.
class BodyRemover : public engine::Behaviour {
    CONVOY_COMPONENT(BodyRemover, engine::Behaviour)
public:
    float bodyStayTime = 15.0f;

    void OnEnable() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<BodyRemover>& t);

private:
    float enabledAt_ = 0.0f;
};

// A gun lying in the world (a robber's, dropped as he fell), that can be cleared away after a time.
class WeaponPickup : public engine::Behaviour {
    CONVOY_COMPONENT(WeaponPickup, engine::Behaviour)
public:
    // The gun it gives when picked up, by the player's weapon order.
    int weaponNumber = 0;

    // Removes the gun `seconds` from now; 0 or less keeps it.
    void RemoveAfter(float seconds);

    static void Reflect(engine::TypeBuilder<WeaponPickup>& t);
};

} // namespace kits::fps
