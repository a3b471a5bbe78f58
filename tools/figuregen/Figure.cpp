/*
 * Defines the one body that all characters share, along with the outfits that tell them apart and
 * the physical properties of each part when the figure goes limp. Build returns a flat table in
 * which parts name their parents; Find and PathOf follow those names. JointOf and IsRagdollBody
 * also decide by part name, so renaming a part means changing them and the clips too.
 */
#include "Figure.h"

#include <algorithm>

namespace figures {

// Returns the first match, or null when there is none. The pointer leads into `parts` and is
// invalid once that vector is changed or destroyed.
const Part* Figure::Find(const std::string& name) const {
    for (const Part& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

std::string Figure::PathOf(const std::string& name) const {
    std::string path;
    // Walks from the part up to the root, putting each name in front: "Head" becomes "Torso/Head",
    // then "Pelvis/Torso/Head". An unknown name gives an empty path. Parents must not form a ring,
    // or the walk would not end.
    for (const Part* p = Find(name); p; p = p->parent.empty() ? nullptr : Find(p->parent))
        path = path.empty() ? p->name : p->name + "/" + path;
    return path;
}

Figure Build(const Outfit& outfit) {
    // Proportions of a 1.8 m figure; the figure's root is scaled to the outfit's height, so every
    // figure shares the same clips.
    auto v = [](float x, float y, float z) { return engine::Vector3{x, y, z}; };
    Figure f;
    f.outfit = outfit;
    // The pelvis must come first, because FigureTemplate starts the object tree at the first part.
    // Joints are relative to the parent's joint: the ankle stands at 0.98 - 0.04 - 0.45 - 0.43 =
    // 0.06 m.
    f.parts = {
        {"Pelvis", "", v(0, 0.98f, 0), v(0, 0.05f, 0), v(0.34f, 0.2f, 0.2f), "legs"},
        {"Torso", "Pelvis", v(0, 0.15f, 0), v(0, 0.25f, 0), v(0.4f, 0.5f, 0.24f), "top"},
        {"Head", "Torso", v(0, 0.52f, 0), v(0, 0.13f, 0.01f), v(0.21f, 0.25f, 0.23f), "skin"},
        {"Hair", "Head", v(0, 0.23f, -0.01f), v(0, 0.02f, 0), v(0.23f, 0.06f, 0.25f), "hair"},
        {"Upper Arm L", "Torso", v(-0.26f, 0.46f, 0), v(0, -0.15f, 0), v(0.11f, 0.32f, 0.12f), "top"},
        {"Lower Arm L", "Upper Arm L", v(0, -0.31f, 0), v(0, -0.13f, 0), v(0.09f, 0.28f, 0.1f), "top", true},
        {"Hand L", "Lower Arm L", v(0, -0.27f, 0), v(0, -0.05f, 0), v(0.08f, 0.11f, 0.05f), "skin"},
        {"Upper Arm R", "Torso", v(0.26f, 0.46f, 0), v(0, -0.15f, 0), v(0.11f, 0.32f, 0.12f), "top"},
        {"Lower Arm R", "Upper Arm R", v(0, -0.31f, 0), v(0, -0.13f, 0), v(0.09f, 0.28f, 0.1f), "top", true},
        {"Hand R", "Lower Arm R", v(0, -0.27f, 0), v(0, -0.05f, 0), v(0.08f, 0.11f, 0.05f), "skin"},
        {"Upper Leg L", "Pelvis", v(-0.1f, -0.04f, 0), v(0, -0.22f, 0), v(0.15f, 0.45f, 0.16f), "legs"},
        {"Lower Leg L", "Upper Leg L", v(0, -0.45f, 0), v(0, -0.21f, 0), v(0.12f, 0.43f, 0.13f), "legs", true},
        {"Foot L", "Lower Leg L", v(0, -0.43f, 0), v(0, -0.04f, 0.05f), v(0.11f, 0.08f, 0.25f), "shoes"},
        {"Upper Leg R", "Pelvis", v(0.1f, -0.04f, 0), v(0, -0.22f, 0), v(0.15f, 0.45f, 0.16f), "legs"},
        {"Lower Leg R", "Upper Leg R", v(0, -0.45f, 0), v(0, -0.21f, 0), v(0.12f, 0.43f, 0.13f), "legs", true},
        {"Foot R", "Lower Leg R", v(0, -0.43f, 0), v(0, -0.04f, 0.05f), v(0.11f, 0.08f, 0.25f), "shoes"},
    };
    return f;
}

RagdollJoint JointOf(const Part& p) {
    RagdollJoint j;
    // The hinge flag from Build survives only in the two "Lower" branches; the others replace the
    // whole struct with a cone.
    j.hinge = p.hinge;
    const auto starts = [&](const char* prefix) { return p.name.rfind(prefix, 0) == 0; };
    if (starts("Lower Leg")) {
        j.axis = {1, 0, 0};
        j.minAngle = 0; // knees bend backwards only
        j.maxAngle = 130;
    } else if (starts("Lower Arm")) {
        j.axis = {1, 0, 0};
        j.minAngle = -140; // elbows forwards only
        j.maxAngle = 0;
    } else if (p.name == "Head") {
        // The values after the two unused hinge limits are swing forward, swing sideways and
        // twist. The axis points up here and for the torso, as these rise from their joints.
        j = {false, {0, 1, 0}, 0, 0, 35, 25, 40};
    } else if (p.name == "Torso") {
        j = {false, {0, 1, 0}, 0, 0, 30, 20, 20};
    } else if (starts("Upper Arm")) {
        j = {false, {0, -1, 0}, 0, 0, 80, 60, 30};
    } else if (starts("Upper Leg")) {
        j = {false, {0, -1, 0}, 0, 0, 70, 30, 15};
    } else if (starts("Hand")) {
        j = {false, {0, -1, 0}, 0, 0, 40, 30, 20};
    } else if (starts("Foot")) {
        j = {false, {0, -1, 0}, 0, 0, 25, 15, 10};
    } else {
        j = {false, {0, -1, 0}, 0, 0, 20, 20, 10};
    }
    return j;
}

float MassOf(const Part& p) {
    constexpr float kDensity = 500.0f; // kg per cubic metre, a box being bigger than the limb in it
    // The torso gives 0.4 * 0.5 * 0.24 * 500 = 24 kg; a hand would give 0.22 kg and is raised to
    // 1. Sizes are those before the outfit's height scaling, so tall and short figures weigh the
    // same.
    return std::max(1.0f, p.size.x * p.size.y * p.size.z * kDensity);
}

bool IsRagdollBody(const Part& p) { return p.name != "Hair"; }

const std::vector<Outfit>& Cast() {
    static const std::vector<Outfit> cast = {
        {"bank-man",
         {0.80f, 0.62f, 0.50f},
         {0.17f, 0.23f, 0.33f},
         {0.14f, 0.15f, 0.18f},
         {0.08f, 0.06f, 0.05f},
         {0.22f, 0.15f, 0.09f},
         1.8f},
        {"guard",
         {0.62f, 0.45f, 0.34f},
         {0.15f, 0.21f, 0.29f},
         {0.12f, 0.14f, 0.18f},
         {0.05f, 0.05f, 0.05f},
         {0.05f, 0.04f, 0.03f},
         1.85f},
        {"robber",
         {0.78f, 0.60f, 0.48f},
         {0.09f, 0.09f, 0.10f},
         {0.20f, 0.22f, 0.26f},
         {0.10f, 0.08f, 0.06f},
         {0.08f, 0.08f, 0.09f},
         1.8f,
         true},
        {"civilian",
         {0.70f, 0.52f, 0.40f},
         {0.62f, 0.22f, 0.18f},
         {0.28f, 0.32f, 0.45f},
         {0.85f, 0.85f, 0.82f},
         {0.35f, 0.22f, 0.10f},
         1.72f},
    };
    return cast;
}

} // namespace figures
