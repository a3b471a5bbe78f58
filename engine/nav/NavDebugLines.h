#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace engine {

struct NavDebugLine {
    Vector3 from;
    Vector3 to;
    Color color;
};

// World-space lines showing navigation: the mesh's triangle edges and each agent's path ahead.
struct NavDebugLines {
    static constexpr Color MeshColor{0.1f, 0.6f, 1.0f, 0.6f};
    static constexpr Color PathColor{1.0f, 0.85f, 0.1f, 1.0f};

    std::vector<NavDebugLine> mesh;
    std::vector<NavDebugLine> paths;
};

} // namespace engine
