#pragma once

#include "ModelBuilder.h"

namespace modelgen {

// A square parachute of red and white cells over its lines, the harness at the origin's height
// 1.5 m (where a figure's shoulders are), the canopy 6 m above the ground, its front along +z.
ModelBuilder BuildParachute();

} // namespace modelgen
