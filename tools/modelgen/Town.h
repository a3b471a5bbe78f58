#pragma once

#include "ModelBuilder.h"

#include <string>
#include <vector>

namespace modelgen {

// Pieces of the town's buildings, shared by every building so that each piece is one instanced draw
// for the whole town. They are made in the unit space of the building's box (its faces at x, z =
// +-0.5) and stretched with it; towngen places them.
struct TownPiece {
    std::string file; // models/town/<file>.glb
    ModelBuilder model;
};

std::vector<TownPiece> TownPieces();

} // namespace modelgen
