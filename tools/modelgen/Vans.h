#pragma once

#include "ModelBuilder.h"

#include <string>
#include <vector>

namespace modelgen {

// The bank's two vans, built to the size of their templates: the white cash van in the bank's blue
// livery, and the armoured van in olive plate with its roof ring. Ground at y = 0, nose along +z.
struct VanKind {
    std::string file; // models/vans/<file>.glb
    bool armoured = false;
};

std::vector<VanKind> VanKinds();
ModelBuilder BuildVan(const VanKind& kind);

} // namespace modelgen
