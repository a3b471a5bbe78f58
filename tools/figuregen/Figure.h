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
    bool ragdoll = false; // also written as "<name>-ragdoll", a figure that can go limp
};

struct Figure {
    Outfit outfit;
    std::vector<Part> parts; // parents before children
    const Part* Find(const std::string& name) const;
    // "Pelvis/Torso/Upper Arm L": the part's path below the figure's root object.
    std::string PathOf(const std::string& name) const;
};

// How a part hangs from its parent when the figure goes limp, in degrees from the standing pose.
// Hinges turn about the part's x axis (positive takes the lower end backwards); cones have their
// twist axis along the bone and swing `swingForward` towards the front, `swingSide` sideways.
struct RagdollJoint {
    bool hinge = false;
    engine::Vector3 axis{0, -1, 0};
    float minAngle = 0, maxAngle = 0;                 // hinge
    float swingForward = 0, swingSide = 0, twist = 0; // cone
};
RagdollJoint JointOf(const Part& part);
// Kilograms: a part's box of flesh, at least a kilogram so that hands and feet stay steady.
float MassOf(const Part& part);
// Parts that become bodies of the ragdoll: every part but the hair, which rides on the head.
bool IsRagdollBody(const Part& part);

// The standard body of 1.8 m: pelvis, torso, head, upper and lower arms and legs, hands, feet.
Figure Build(const Outfit& outfit);

// The characters of the game.
const std::vector<Outfit>& Cast();

} // namespace figures
