#pragma once

namespace game {

// What the health reward needs from the on-foot player. The first-person player implements it on
// one of its components; the reward finds it in the scene.
class HealthRewardTarget {
public:
    virtual ~HealthRewardTarget() = default;
    // The first-person kit's own player health.
    virtual void SetKitPlayerHealth(float health) = 0;
    // The game's first-person player health.
    virtual void SetPlayerHealth(float health) = 0;
    // Back in control after the offer: the walker's body rotation frozen again and mouse look on.
    virtual void RestoreControl() = 0;
};

} // namespace game
