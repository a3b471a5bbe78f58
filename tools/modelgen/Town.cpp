#include "Town.h"

#include <cmath>

namespace modelgen {
namespace {

constexpr float kFace = 0.503f; // just proud of the building's walls

// Something on each of the four faces: `put(m, along, out)` with two unit vectors in the ground plane,
// `along` running across the face and `out` pointing away from it.
template <class F>
void EachFace(F&& put) {
    put(Vector3{1, 0, 0}, Vector3{0, 0, 1});
    put(Vector3{-1, 0, 0}, Vector3{0, 0, -1});
    put(Vector3{0, 0, -1}, Vector3{1, 0, 0});
    put(Vector3{0, 0, 1}, Vector3{-1, 0, 0});
}

// A flat panel on a face: from a to b across it, y0 to y1 up it, `depth` out from the wall.
void Panel(ModelBuilder& m, Vector3 along, Vector3 out, float a, float b, float y0, float y1, float depth,
           Color color, Surface s = Surface::Paint) {
    Vector3 c = out * (kFace + depth * 0.5f) + along * ((a + b) * 0.5f);
    c.y = (y0 + y1) * 0.5f;
    Vector3 size = along * (b - a) + out * depth;
    m.Box({c.x, c.y, c.z}, {std::fabs(size.x) + 1e-4f, y1 - y0, std::fabs(size.z) + 1e-4f}, color, s);
}

// One floor's row of windows (the band is 1.4 m of the building's height): four panes a face, each
// with a pale sky reflection in its upper third, a sill under the row and a lintel over it.
ModelBuilder WindowRow() {
    ModelBuilder m;
    m.name = "window-row";
    Color glass = Hex("#2b3d52"), sky = Hex("#6d8aa8"), stone = Hex("#d9d2c3");
    EachFace([&](Vector3 along, Vector3 out) {
        for (int i = 0; i < 4; ++i) {
            float a = -0.42f + 0.22f * static_cast<float>(i), b = a + 0.14f;
            Panel(m, along, out, a, b, -0.5f, 0.2f, 0.004f, glass);
            Panel(m, along, out, a, b, 0.2f, 0.5f, 0.004f, sky);
        }
        Panel(m, along, out, -0.5f, 0.5f, -0.62f, -0.5f, 0.012f, stone);
        Panel(m, along, out, -0.5f, 0.5f, 0.5f, 0.56f, 0.008f, stone);
    });
    return m;
}

// The ground floor (2.7 m of height): a door and two shop windows a face under an awning in one of
// four colours, and a glowing sign band above.
ModelBuilder ShopFront() {
    ModelBuilder m;
    m.name = "shop-front";
    const char* awnings[] = {"#c23b32", "#2f7d5b", "#2d5fa0", "#d79a23"};
    const char* signs[] = {"#ffe3a3", "#bff5d6", "#cfe2ff", "#fff1c2"};
    int face = 0;
    Color glass = Hex("#30465c"), frame = Hex("#3a3330"), door = Hex("#5b3a26"), base = Hex("#8d8578");
    EachFace([&](Vector3 along, Vector3 out) {
        Panel(m, along, out, -0.5f, 0.5f, -0.5f, -0.38f, 0.01f, base);
        for (float x : {-0.3f, 0.3f}) {
            Panel(m, along, out, x - 0.16f, x + 0.16f, -0.38f, 0.2f, 0.006f, frame);
            Panel(m, along, out, x - 0.14f, x + 0.14f, -0.35f, 0.17f, 0.01f, glass);
        }
        Panel(m, along, out, -0.07f, 0.07f, -0.38f, 0.18f, 0.008f, door);
        Panel(m, along, out, -0.45f, 0.45f, 0.3f, 0.46f, 0.012f, frame);
        Panel(m, along, out, -0.4f, 0.4f, 0.33f, 0.43f, 0.016f, Hex(signs[face % 4]), Surface::Glow);
        // The awning: a striped slope out from the wall.
        Color stripe = Hex(awnings[face % 4]), white = Hex("#f1ede4");
        for (int i = 0; i < 10; ++i) {
            float a = -0.45f + 0.09f * static_cast<float>(i), b = a + 0.09f;
            Vector3 top0 = along * a + out * kFace, top1 = along * b + out * kFace;
            Vector3 low0 = along * a + out * (kFace + 0.05f), low1 = along * b + out * (kFace + 0.05f);
            top0.y = top1.y = 0.27f;
            low0.y = low1.y = 0.2f;
            Vector3 inside = (top0 + top1) * 0.5f - out * 0.1f;
            inside.y = 0.0f;
            Color c = i % 2 ? white : stripe;
            m.Face({top0, top1, low1, low0}, inside, c);
            // Its underside too, for whoever walks below.
            Vector3 above = (top0 + low1) * 0.5f + Vector3{0, 1, 0};
            m.Face({top0, top1, low1, low0}, above, c * 0.8f);
        }
        ++face;
    });
    return m;
}

// The roof's slab (0.4 m of height) with a parapet round it and two air-conditioning boxes.
ModelBuilder RoofTop() {
    ModelBuilder m;
    m.name = "roof-top";
    Color slab = Hex("#6f6a64"), parapet = Hex("#b9b1a3"), unit = Hex("#a7adb3"), grille = Hex("#50565c");
    m.Box({0, 0, 0}, {1.0f, 1.0f, 1.0f}, slab);
    EachFace([&](Vector3 along, Vector3 out) {
        Vector3 c = out * 0.485f;
        Vector3 size = along * 1.0f + out * 0.03f;
        m.Box({c.x, 0.9f, c.z}, {std::fabs(size.x), 0.8f, std::fabs(size.z)}, parapet);
    });
    for (float x : {-0.22f, 0.18f}) {
        m.Box({x, 1.5f, 0.1f - x * 0.5f}, {0.12f, 2.0f, 0.09f}, unit);
        m.Box({x, 1.6f, 0.1f - x * 0.5f + 0.047f}, {0.09f, 1.2f, 0.004f}, grille);
    }
    return m;
}

} // namespace

std::vector<TownPiece> TownPieces() {
    return {{"window-row", WindowRow()}, {"shop-front", ShopFront()}, {"roof-top", RoofTop()}};
}

} // namespace modelgen
