#pragma once

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace figures {

// A keyframed clip on the parts of the standard figure: local rotations (Euler degrees) of parts and
// the pelvis's local position.
struct Key {
    float time;
    engine::Vector3 value;
};

struct Track {
    std::string part;
    bool position = false; // else rotation
    std::vector<Key> keys;
};

struct Clip {
    std::string name;     // "walk"
    std::string wrapMode; // "Loop", "Once", "ClampForever"
    float length = 1.0f;
    std::vector<Track> tracks;
};

// idle, walk, run, crouch, prone, jump, aim, carry, hands up, sit, get up, fall.
const std::vector<Clip>& StandardClips();

// The file stem of a clip: "hands up" -> "hands-up".
std::string FileStem(const std::string& clipName);

} // namespace figures
