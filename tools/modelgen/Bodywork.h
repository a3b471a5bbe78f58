#pragma once

#include "ModelBuilder.h"

namespace modelgen {

// The part of a road vehicle below its waist: the body's band around wheel wells, dark arches and
// sills, a chassis between the wheels, bumpers and number plates. Ground at y = 0, nose along +z.
struct Chassis {
    float front = 2.25f, rear = -2.25f;          // the body's ends (z), bumpers beyond them
    float frontAxle = 1.35f, rearAxle = -1.35f;  // z
    float width = 1.85f, wheelRadius = 0.33f, wheelWidth = 0.24f;
    float clearance = 0.22f;                     // the body's underside
    float belt = 0.88f;                          // the waist, where glass or the load box starts
    Color paint, trim, bumper;
};

void BuildLowerBody(ModelBuilder& m, const Chassis& c);

} // namespace modelgen
