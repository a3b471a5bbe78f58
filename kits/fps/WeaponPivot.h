#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kits::fps {

// The node the held weapon hangs from. It dips the weapon on a jump and on a landing, and offers two
// sideways offset targets for the sights to lean the gun with: one from how fast the view turns, one
// from its own jump and land motion.
class WeaponPivot : public engine::Behaviour {
    CONVOY_COMPONENT(WeaponPivot, engine::Behaviour)
public:
    // Aiming in the dead zone keeps some of the sway.
    bool deadzoneZooming = false;
    float jumpDip = 0.03f;
    float landDip = 0.05f;
    float dipRecovery = 6.0f;
    // Degrees of view turn per frame that give a full offset.
    float viewSwayScale = 0.02f;

    void PlayJump() { dip_ = -jumpDip; }
    void PlayLand() { dip_ = landDip; }
    float dip() const { return dip_; }
    // Feeds the view's turn of this frame (degrees).
    void ViewTurned(float yawDegrees) { viewTarget_ = yawDegrees * viewSwayScale; }
    float viewOffsetTarget() const { return viewTarget_; }
    float animationOffsetTarget() const { return dip_ * 0.5f; }

    void Update() override;

    static void Reflect(engine::TypeBuilder<WeaponPivot>& t);

private:
    float dip_ = 0.0f, viewTarget_ = 0.0f;
};

} // namespace kits::fps
