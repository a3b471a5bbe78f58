#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class PlayerWeapons;

// Opens the crosshair's four ticks (its children Top, Bottom, Left and Right) as far out as the gun
// in hand may stray right now: wide from the hip and in a long burst, tight down the sights.
class CrosshairSpread : public engine::Behaviour {
    CONVOY_COMPONENT(CrosshairSpread, engine::Behaviour)
public:
    float restGap = 13.0f;       // ticks' distance from the centre with no spread, in HUD units
    float maxGap = 90.0f;        // however wide the cone gets
    float unitsPerSpread = 470.0f; // HUD units for a spread of 1 (half the HUD height over tan of half the field of view)
    float followRate = 14.0f;    // how quickly the ticks follow, per second
    engine::Ref<PlayerWeapons> m_weapons; // found in the scene when unset

    // Where the ticks sit for a spread (tangent of the cone's half-width).
    float GapFor(float spread) const;
    float gap() const { return gap_; }

    void Update() override;

    static void Reflect(engine::TypeBuilder<CrosshairSpread>& t);

private:
    float gap_ = -1.0f;
};

} // namespace game
