#pragma once

#include "engine/render/Mesh.h"

#include <memory>
#include <optional>
#include <string_view>

namespace engine {

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Plane, Quad };

// Meshes built in code, sized like the usual editor primitives: a unit box, a sphere of diameter 1,
// a capsule and a cylinder 2 high and 1 across (standing on y), a 10 x 10 plane facing up (x, z), and
// a unit quad in x, y facing -z.
class Primitives {
public:
    // The shared copy, built once; do not modify it (Create gives one to edit).
    static std::shared_ptr<Mesh> Get(PrimitiveType type);
    static std::shared_ptr<Mesh> Create(PrimitiveType type);
    // "box", "sphere", ... as used after "primitive:" in content.
    static std::optional<PrimitiveType> Parse(std::string_view name);
    static const char* Name(PrimitiveType type);
};

} // namespace engine
