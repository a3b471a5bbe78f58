#pragma once

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace figures {

// One rigid part of a figure: a box hanging from its joint. The joint sits at `joint` in the parent's
// space; the box's centre is `centre` from the joint, in the part's own space. The same parts become
// the bodies of a ragdoll: the box is the collider, the joint the constraint's pivot.
struct Part {
    std::string name;
    std::string parent; // empty for the pelvis, the root part
    engine::Vector3 joint;
    engine::Vector3 centre;
    engine::Vector3 size;
    std::string material; // "skin", "top", "legs", "shoes", "hair"
    // How the part joins its parent when the figure goes limp: a hinge (knees, elbows) or a cone.
    bool hinge = false;
};

// The colours a character wears.
struct Outfit {
    std::string name; // file name stem: "bank-man"
    engine::Color skin, top, legs, shoes, hair;
    float height = 1.8f; // metres, scales the whole figure
};

struct Figure {
    Outfit outfit;
    std::vector<Part> parts; // parents before children
    const Part* Find(const std::string& name) const;
    // "Pelvis/Torso/Upper Arm L": the part's path below the figure's root object.
    std::string PathOf(const std::string& name) const;
};

// The standard body of 1.8 m: pelvis, torso, head, upper and lower arms and legs, hands, feet.
Figure Build(const Outfit& outfit);

// The characters of the game.
const std::vector<Outfit>& Cast();

} // namespace figures
