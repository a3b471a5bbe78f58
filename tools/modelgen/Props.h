#pragma once

#include "ModelBuilder.h"

#include <string>
#include <vector>

namespace modelgen {

// A square parachute of red and white cells over its lines, the harness at the origin's height
// 1.5 m (where a figure's shoulders are), the canopy 6 m above the ground, its front along +z.
ModelBuilder BuildParachute();

// A quad bike without its handle bar, standing on its wheels at the origin, its nose along +z.
ModelBuilder BuildQuadBike();
// The handle bar, turning about its own origin (the top of the steering column, kQuadHandleAt).
ModelBuilder BuildQuadHandleBar();
inline constexpr float kQuadHandleAt[3] = {0, 1.0f, 0.55f};

// A small rowing boat, its keel line at the origin, the bow along +z; it floats with its
// waterline about 0.25 m up.
ModelBuilder BuildRowingBoat();

// Every prop model with its file under models/props/ and the glow of its lamps.
struct PropModel {
    std::string file;
    ModelBuilder model;
    float glow;
};
std::vector<PropModel> PropModels();

} // namespace modelgen
