#pragma once

#include "ModelBuilder.h"

#include <string>
#include <vector>

namespace modelgen {

// The police helicopter over the town, in three models so the rotors can turn: the airframe (skids
// at y = 0, nose along +z), the main rotor (centred on its hub, blades in the xz plane) and the tail
// rotor (centred on its hub, blades in the yz plane). The template puts the rotors on the airframe's
// mast and tail.
struct AircraftPart {
    std::string file; // models/aircraft/<file>.glb
    ModelBuilder model;
};

// Where the airframe carries its rotors.
inline constexpr Vector3 kMainRotorHub{0, 2.62f, 0.1f};
inline constexpr Vector3 kTailRotorHub{0.22f, 1.95f, -6.05f};

std::vector<AircraftPart> AircraftParts();

} // namespace modelgen
