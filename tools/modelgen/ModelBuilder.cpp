/*
 * Builds flat-shaded triangle lists for two surfaces out of simple solids. Box goes through
 * Tapered to Hexahedron, Arch goes to Hexahedron, and Hexahedron and Cylinder end in Face, the one
 * place that adds vertices and indices. Each solid passes its own middle to Face, which uses it to
 * tell outside from inside, so the shapes needn't care about winding. Data is only appended, so
 * the calls can come in any order.
 */
#include "ModelBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace modelgen {

Color Hex(const char* rgb) {
    unsigned v = static_cast<unsigned>(std::strtoul(rgb[0] == '#' ? rgb + 1 : rgb, nullptr, 16));
    return Color(((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, 1);
}

void ModelBuilder::Face(std::initializer_list<Vector3> corners, Vector3 inside, Color color, Surface s) {
    std::vector<Vector3> c(corners);
    if (c.size() < 3) return;
    Vector3 center;
    for (auto& p : c)
        center += p;
    center /= static_cast<float>(c.size());
    Vector3 n = Vector3::Cross(c[1] - c[0], c[2] - c[0]);
    // The first three corners of a quad may lie in a line or coincide, so the other half gets a
    // try before the face is dropped.
    if (c.size() == 4 && n.Magnitude() < 1e-8f) n = Vector3::Cross(c[2] - c[0], c[3] - c[0]);
    if (n.Magnitude() < 1e-8f) return; // degenerate: nothing to see
    if (Vector3::Dot(n, center - inside) < 0) {
        std::reverse(c.begin(), c.end());
        n = -n;
    }
    n = n.Normalized();
    Part& part = parts_[Index(s)];
    auto base = static_cast<uint32_t>(part.vertices.size());
    // Every face gets its own vertices, even at shared corners, since one vertex can hold just one
    // normal.
    for (auto& p : c)
        part.vertices.push_back({p, n, color});
    // A fan from the first corner, so the face must be convex: a quad at base 8 gives 8, 9, 10 and
    // 8, 10, 11.
    for (uint32_t i = 1; i + 1 < c.size(); ++i)
        part.indices.insert(part.indices.end(), {base, base + i, base + i + 1});
}

void ModelBuilder::Hexahedron(const std::array<Vector3, 8>& c, Color color, Surface s) {
    Vector3 mid;
    for (auto& p : c)
        mid += p;
    mid /= 8.0f;
    Face({c[0], c[1], c[2], c[3]}, mid, color, s);
    Face({c[4], c[5], c[6], c[7]}, mid, color, s);
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        Face({c[i], c[j], c[4 + j], c[4 + i]}, mid, color, s);
    }
}

void ModelBuilder::Box(Vector3 center, Vector3 size, Color color, Surface s) {
    Tapered(center, size, 0, 0, 0, color, s);
}

void ModelBuilder::Tapered(Vector3 c, Vector3 size, float topInset, float topFront, float topBack, Color color,
                           Surface s) {
    Vector3 h = size * 0.5f;
    float y0 = c.y - h.y, y1 = c.y + h.y;
    // Taken off both sides: width 1.05 with an inset of 0.08 leaves 0.89 at the top. An inset
    // beyond half the width turns tx negative and swaps the left and right corners.
    float tx = h.x - topInset;
    Hexahedron({Vector3{c.x - h.x, y0, c.z - h.z}, Vector3{c.x + h.x, y0, c.z - h.z},
                Vector3{c.x + h.x, y0, c.z + h.z}, Vector3{c.x - h.x, y0, c.z + h.z},
                Vector3{c.x - tx, y1, c.z - h.z + topBack}, Vector3{c.x + tx, y1, c.z - h.z + topBack},
                Vector3{c.x + tx, y1, c.z + h.z - topFront}, Vector3{c.x - tx, y1, c.z + h.z - topFront}},
               color, s);
}

void ModelBuilder::Cylinder(Vector3 a, Vector3 b, float radius, int sides, Color color, Surface s) {
    Vector3 axis = (b - a).Normalized();
    // Two directions across the axis.
    Vector3 u = std::fabs(axis.y) > 0.9f ? Vector3::Right() : Vector3::Up();
    // Up can't serve for a near-vertical axis, as their cross product shrinks towards zero. The
    // points a and b must differ, or there is no axis to normalize.
    u = Vector3::Cross(axis, u).Normalized();
    Vector3 v = Vector3::Cross(axis, u);
    Vector3 mid = (a + b) * 0.5f;
    std::vector<Vector3> ringA, ringB;
    for (int i = 0; i < sides; ++i) {
        // The half step turns a flat side, not an edge, towards u. The radius reaches the corners,
        // so the flats lie a little closer in.
        float t = 2.0f * 3.14159265f * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides);
        Vector3 off = (u * std::cos(t) + v * std::sin(t)) * radius;
        ringA.push_back(a + off);
        ringB.push_back(b + off);
    }
    for (int i = 0; i < sides; ++i) {
        int j = (i + 1) % sides;
        Face({ringA[i], ringA[j], ringB[j], ringB[i]}, mid, color, s);
        Face({a, ringA[i], ringA[j]}, mid, color, s);
        Face({b, ringB[i], ringB[j]}, mid, color, s);
    }
}

void ModelBuilder::Arch(float x, float thickness, float cy, float cz, float inner, float outer, int steps,
                        Color color) {
    for (int i = 0; i < steps; ++i) {
        float t0 = 3.14159265f * static_cast<float>(i) / static_cast<float>(steps);
        float t1 = 3.14159265f * static_cast<float>(i + 1) / static_cast<float>(steps);
        auto at = [&](float t, float r, float px) {
            return Vector3{px, cy + std::sin(t) * r, cz + std::cos(t) * r};
        };
        float x0 = x - thickness * 0.5f, x1 = x + thickness * 0.5f;
        Hexahedron({at(t0, inner, x0), at(t0, outer, x0), at(t1, outer, x0), at(t1, inner, x0),
                    at(t0, inner, x1), at(t0, outer, x1), at(t1, outer, x1), at(t1, inner, x1)},
                   color);
    }
}

size_t ModelBuilder::triangleCount() const {
    return (parts_[0].indices.size() + parts_[1].indices.size()) / 3;
}

} // namespace modelgen
