/*
 * Builds the props from ModelBuilder solids, with sizes in metres and colours as literals: a
 * parachute, a quad bike, its handle bar and a rowing boat. Each builder fills a model of its own
 * and returns it, so they share no state and can be called in any order. PropModels calls all four
 * and pairs every model with a file name and a glow value.
 */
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
        // The circle's centre sits at 6.0 - 4.2 = 1.8. With no lift, the middle comes out at y 6.0
        // and a tip at about x 3.74, y 3.7.
        return Vector3{r * std::sin(a), kTop - kRadius + r * std::cos(a), z};
    };
    for (int i = 0; i < kCells; ++i) {
        // kSpread is a float and comes before the division, so i / kCells isn't cut to a whole
        // number. Each cell ends at the angle where the next begins.
        const float a0 = -kSpread + 2 * kSpread * i / kCells, a1 = -kSpread + 2 * kSpread * (i + 1) / kCells;
        const float back = -kChord * 0.5f, front = kChord * 0.5f;
        m.Hexahedron({arc(a0, 0, back), arc(a1, 0, back), arc(a1, 0, front), arc(a0, 0, front),
                      arc(a0, kThickness, back), arc(a1, kThickness, back), arc(a1, kThickness, front),
                      arc(a0, kThickness, front)},
                     i % 2 ? white : red);
    }
    // Every third cell border, with the far tip included: 0, 3, 6 and 9 at two depths make eight
    // lines.
    for (int i = 0; i <= kCells; i += 3) {
        const float a = -kSpread + 2 * kSpread * i / kCells;
        for (float z : {-kChord * 0.4f, kChord * 0.4f})
            Beam(m, arc(a, 0, z), harness, 0.025f, line);
    }
    // The harness straps the figure wears.
    m.Box(harness + Vector3{0, 0.05f, 0}, {0.5f, 0.08f, 0.3f}, line);
    return m;
}

ModelBuilder BuildQuadBike() {
    ModelBuilder m;
    m.name = "quad-bike";
    const Color body = Hex("#2f7d32"), dark = Hex("#1e1f21"), seat = Hex("#141414"), metal = Hex("#8d9296");
    for (float x : {-0.55f, 0.55f})
        for (float z : {-0.62f, 0.62f}) {
            // Centre height and radius are both 0.3, and with ten sides one corner points straight
            // down, so the wheels touch y = 0.
            m.Cylinder({x - 0.14f, 0.3f, z}, {x + 0.14f, 0.3f, z}, 0.3f, 10, dark);
            // Reaches 0.02 further than the tyre at each end, so the hub shows instead of sharing
            // its end faces.
            m.Cylinder({x - 0.16f, 0.3f, z}, {x + 0.16f, 0.3f, z}, 0.12f, 6, metal);
        }
    m.Box({0, 0.45f, 0}, {0.62f, 0.22f, 1.5f}, dark);                          // frame
    m.Tapered({0, 0.68f, 0.55f}, {1.05f, 0.26f, 0.62f}, 0.08f, 0.1f, 0.05f, body); // front fenders
    // The end insets are swapped against the front pair, so the longer slope again faces away from
    // the middle of the bike.
    m.Tapered({0, 0.68f, -0.55f}, {1.05f, 0.26f, 0.62f}, 0.08f, 0.05f, 0.1f, body);
    m.Box({0, 0.72f, 0.05f}, {0.44f, 0.34f, 0.5f}, body);                       // tank
    m.Tapered({0, 0.86f, -0.32f}, {0.36f, 0.12f, 0.62f}, 0.04f, 0.08f, 0.02f, seat);
    m.Box({0, 0.86f, 0.42f}, {0.08f, 0.3f, 0.08f}, metal);                      // steering column
    m.Box({0, 0.84f, -0.88f}, {0.8f, 0.04f, 0.3f}, metal);                      // rear rack
    m.Box({0, 0.56f, 0.95f}, {0.5f, 0.12f, 0.08f}, Hex("#fff1cf"), Surface::Glow);
    return m;
}

ModelBuilder BuildQuadHandleBar() {
    ModelBuilder m;
    m.name = "quad-handlebar";
    const Color metal = Hex("#8d9296"), grip = Hex("#141414");
    m.Box({0, 0.02f, 0}, {0.62f, 0.04f, 0.04f}, metal);
    // The bar ends at 0.31 and a grip runs from 0.28 to 0.40, so the two overlap and leave no gap.
    for (float x : {-0.34f, 0.34f}) m.Box({x, 0.02f, 0}, {0.12f, 0.06f, 0.06f}, grip);
    return m;
}

ModelBuilder BuildRowingBoat() {
    ModelBuilder m;
    m.name = "rowing-boat";
    const Color hull = Hex("#e8e2d4"), stripe = Hex("#2d5f8a"), wood = Hex("#8a5a34");
    // The hull: a bottom narrowing to the bow and the stern, sides leaning out.
    m.Hexahedron({Vector3{-0.35f, 0, -1.2f}, Vector3{0.35f, 0, -1.2f}, Vector3{0.25f, 0, 1.1f}, Vector3{-0.25f, 0, 1.1f},
                  Vector3{-0.65f, 0.45f, -1.35f}, Vector3{0.65f, 0.45f, -1.35f}, Vector3{0.05f, 0.5f, 1.75f},
                  Vector3{-0.05f, 0.5f, 1.75f}},
                 hull);
    // Starts 0.01 outside the hull's top edge all round, so the stripe stands proud and the
    // surfaces don't coincide.
    m.Hexahedron({Vector3{-0.66f, 0.42f, -1.36f}, Vector3{0.66f, 0.42f, -1.36f}, Vector3{0.06f, 0.47f, 1.76f},
                  Vector3{-0.06f, 0.47f, 1.76f}, Vector3{-0.68f, 0.52f, -1.38f}, Vector3{0.68f, 0.52f, -1.38f},
                  Vector3{0.07f, 0.57f, 1.78f}, Vector3{-0.07f, 0.57f, 1.78f}},
                 stripe);
    for (float z : {-0.7f, 0.2f}) m.Box({0, 0.36f, z}, {1.05f, 0.05f, 0.26f}, wood); // thwarts
    for (float side : {-1.0f, 1.0f})                                                  // oars shipped
        m.Box({side * 0.42f, 0.45f, -0.1f}, {0.05f, 0.04f, 2.0f}, wood);
    return m;
}

// The models are built afresh on every call, so keep the result if it is needed twice.
std::vector<PropModel> PropModels() {
    return {{"parachute.glb", BuildParachute(), 1.2f},
            {"quad-bike.glb", BuildQuadBike(), 1.6f},
            {"quad-handlebar.glb", BuildQuadHandleBar(), 0},
            {"rowing-boat.glb", BuildRowingBoat(), 0}};
}

} // namespace modelgen
