#pragma once

#include "ModelBuilder.h"

#include <string>
#include <vector>

namespace gungen {

// One gun model: its file name under models/weapons and the point its shots leave from (metres, in
// the model's frame: x right, y up, z along the barrel, the grip at the origin).
struct GunKind {
    std::string file;
    std::string title;
    engine::Vector3 muzzle;
    modelgen::ModelBuilder (*build)();
};

// The shop's six guns in button order, then the rocket launcher, the grenade and the launcher's round.
const std::vector<GunKind>& GunKinds();

} // namespace gungen
