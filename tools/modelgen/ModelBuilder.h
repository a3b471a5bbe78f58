#pragma once

#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace modelgen {

using engine::Color;
using engine::Vector3;

// Colours are written as "#rrggbb" in display (sRGB) space, like the material files.
Color Hex(const char* rgb);

// The surfaces of one model. Every model has the same two: paint (lit, coloured by its vertices) and
// glow (lamps, signs: the vertex colour also tints the emission), so a model costs at most two draws.
enum class Surface { Paint, Glow };

struct Vertex {
    Vector3 position, normal;
    Color color;
};

// Flat-shaded low-poly geometry in the game's frame (x right, y up, z forward; metres). Faces are
// turned outwards from the centre of the solid they belong to, so recipes give corners in any order.
class ModelBuilder {
public:
    std::string name;

    // One face of a solid whose centre is `inside`: a triangle or a planar quad.
    void Face(std::initializer_list<Vector3> corners, Vector3 inside, Color color, Surface s = Surface::Paint);
    // A solid of eight corners: bottom four then top four, each ring in order around it.
    void Hexahedron(const std::array<Vector3, 8>& c, Color color, Surface s = Surface::Paint);
    void Box(Vector3 center, Vector3 size, Color color, Surface s = Surface::Paint);
    // A box whose top is `topInset` narrower on each side and `topFront`/`topBack` shorter at the ends
    // (cabins with sloped glass, roofs, awnings).
    void Tapered(Vector3 center, Vector3 size, float topInset, float topFront, float topBack, Color color,
                 Surface s = Surface::Paint);
    // A prism of `sides` around an axis ("x" or "y"), from `a` to `b`.
    void Cylinder(Vector3 a, Vector3 b, float radius, int sides, Color color, Surface s = Surface::Paint);
    // An arch of `steps` segments in the plane x = `x`, around (z, y) = centre, over the top half.
    void Arch(float x, float thickness, float centerY, float centerZ, float inner, float outer, int steps,
              Color color);

    const std::vector<Vertex>& vertices(Surface s) const { return parts_[Index(s)].vertices; }
    const std::vector<uint32_t>& indices(Surface s) const { return parts_[Index(s)].indices; }
    size_t triangleCount() const;

private:
    struct Part {
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
    };
    static size_t Index(Surface s) { return s == Surface::Paint ? 0 : 1; }
    std::array<Part, 2> parts_;
};

} // namespace modelgen
