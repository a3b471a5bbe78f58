#include "Props.h"

#include <cmath>

namespace modelgen {

namespace {

// A thin square beam from `a` to `b` (a rigging line).
void Beam(ModelBuilder& m, Vector3 a, Vector3 b, float width, Color color) {
    Vector3 along = (b - a).Normalized();
    Vector3 side = Vector3::Cross(along, std::fabs(along.y) > 0.9f ? Vector3{1, 0, 0} : Vector3{0, 1, 0}).Normalized();
    Vector3 up = Vector3::Cross(side, along).Normalized();
    const float h = width * 0.5f;
    auto ring = [&](Vector3 c) {
        return std::array<Vector3, 4>{c - side * h - up * h, c + side * h - up * h, c + side * h + up * h,
                                      c - side * h + up * h};
    };
    auto r0 = ring(a), r1 = ring(b);
    m.Hexahedron({r0[0], r0[1], r0[2], r0[3], r1[0], r1[1], r1[2], r1[3]}, color);
}

} // namespace

ModelBuilder BuildParachute() {
    ModelBuilder m;
    m.name = "parachute";
    constexpr int kCells = 9;
    constexpr float kRadius = 4.2f, kTop = 6.0f, kThickness = 0.45f, kChord = 2.6f;
    constexpr float kSpread = 1.1f; // radians from the middle to each tip
    const Vector3 harness{0, 1.5f, 0};
    const Color red = Hex("#d8342b"), white = Hex("#f1efe8"), line = Hex("#2a2a2a");
    // A point of the canopy's arc at angle `a`, `lift` above its underside, at depth `z`.
    auto arc = [&](float a, float lift, float z) {
        const float r = kRadius + lift;
        return Vector3{r * std::sin(a), kTop - kRadius + r * std::cos(a), z};
    };
    for (int i = 0; i < kCells; ++i) {
        const float a0 = -kSpread + 2 * kSpread * i / kCells, a1 = -kSpread + 2 * kSpread * (i + 1) / kCells;
        const float back = -kChord * 0.5f, front = kChord * 0.5f;
        m.Hexahedron({arc(a0, 0, back), arc(a1, 0, back), arc(a1, 0, front), arc(a0, 0, front),
                      arc(a0, kThickness, back), arc(a1, kThickness, back), arc(a1, kThickness, front),
                      arc(a0, kThickness, front)},
                     i % 2 ? white : red);
    }
    for (int i = 0; i <= kCells; i += 3) {
        const float a = -kSpread + 2 * kSpread * i / kCells;
        for (float z : {-kChord * 0.4f, kChord * 0.4f})
            Beam(m, arc(a, 0, z), harness, 0.025f, line);
    }
    // The harness straps the figure wears.
    m.Box(harness + Vector3{0, 0.05f, 0}, {0.5f, 0.08f, 0.3f}, line);
    return m;
}

} // namespace modelgen
