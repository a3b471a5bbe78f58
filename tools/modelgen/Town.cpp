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

// Street furniture, in metres from the base of each piece (its collider stays a simple box).

// A park bench facing +Z: slatted seat and back on two cast-iron frames with arm rests.
ModelBuilder Bench() {
    ModelBuilder m;
    m.name = "bench";
    Color wood = Hex("#9a6438"), dark = Hex("#7a4c2a"), iron = Hex("#2e3236");
    for (int i = 0; i < 3; ++i) {
        float z = -0.1f + 0.13f * static_cast<float>(i);
        m.Box({0, 0.45f, z}, {1.8f, 0.05f, 0.1f}, i % 2 ? dark : wood);
    }
    for (int i = 0; i < 3; ++i) {
        float y = 0.6f + 0.12f * static_cast<float>(i);
        m.Box({0, y, -0.21f - 0.02f * static_cast<float>(i)}, {1.8f, 0.09f, 0.04f}, i % 2 ? dark : wood);
    }
    for (float x : {-0.78f, 0.78f}) {
        m.Hexahedron({Vector3{x - 0.03f, 0, 0.2f}, {x + 0.03f, 0, 0.2f}, {x + 0.03f, 0, 0.26f}, {x - 0.03f, 0, 0.26f},
                      {x - 0.03f, 0.44f, 0.15f}, {x + 0.03f, 0.44f, 0.15f}, {x + 0.03f, 0.44f, 0.21f},
                      {x - 0.03f, 0.44f, 0.21f}},
                     iron);
        m.Hexahedron({Vector3{x - 0.03f, 0, -0.22f}, {x + 0.03f, 0, -0.22f}, {x + 0.03f, 0, -0.16f},
                      {x - 0.03f, 0, -0.16f}, {x - 0.03f, 0.88f, -0.28f}, {x + 0.03f, 0.88f, -0.28f},
                      {x + 0.03f, 0.88f, -0.22f}, {x - 0.03f, 0.88f, -0.22f}},
                     iron);
        m.Box({x, 0.42f, 0.0f}, {0.06f, 0.05f, 0.46f}, iron);
        m.Box({x, 0.64f, 0.02f}, {0.07f, 0.04f, 0.4f}, iron);
        m.Box({x, 0.53f, 0.2f}, {0.05f, 0.22f, 0.04f}, iron);
    }
    return m;
}

// A litter bin: a tapered green body with a band, a dark rim and a domed lid with a slot.
ModelBuilder Bin() {
    ModelBuilder m;
    m.name = "bin";
    Color body = Hex("#2f6b3f"), band = Hex("#c9a43a"), rim = Hex("#26292c");
    m.Cylinder({0, 0, 0}, {0, 0.08f, 0}, 0.2f, 10, rim);
    m.Cylinder({0, 0.08f, 0}, {0, 0.8f, 0}, 0.24f, 10, body);
    m.Cylinder({0, 0.58f, 0}, {0, 0.64f, 0}, 0.245f, 10, band);
    m.Cylinder({0, 0.8f, 0}, {0, 0.86f, 0}, 0.27f, 10, rim);
    m.Tapered({0, 0.89f, 0}, {0.46f, 0.06f, 0.46f}, 0.08f, 0.08f, 0.08f, body);
    m.Box({0, 0.83f, 0.245f}, {0.2f, 0.05f, 0.03f}, Hex("#101214"));
    return m;
}

// A stone planter, waist high, with a capping stone and a clipped hedge with two shrubs above it.
ModelBuilder Planter() {
    ModelBuilder m;
    m.name = "planter";
    Color stone = Hex("#a39c8e"), cap = Hex("#cfc8b8"), hedge = Hex("#3f6b2a"), light = Hex("#5a8a36");
    m.Box({0, 0.06f, 0}, {3.0f, 0.12f, 1.2f}, cap * 0.85f);
    m.Box({0, 0.45f, 0}, {2.9f, 0.7f, 1.1f}, stone);
    m.Box({0, 0.85f, 0}, {3.04f, 0.1f, 1.24f}, cap);
    m.Tapered({0, 1.12f, 0}, {2.8f, 0.44f, 1.0f}, 0.08f, 0.1f, 0.1f, hedge);
    for (float x : {-0.8f, 0.7f})
        m.Tapered({x, 1.46f, 0.05f}, {0.7f, 0.34f, 0.6f}, 0.12f, 0.12f, 0.12f, light);
    return m;
}

// A street lamp: a stepped base, a tapering pole, a curved arm over the road (+Z) and a glowing
// lamp head that a dusk level lights.
ModelBuilder StreetLight() {
    ModelBuilder m;
    m.name = "street-light";
    Color iron = Hex("#3b4046"), trim = Hex("#5b6168"), glow = Hex("#fff4d6");
    m.Box({0, 0.15f, 0}, {0.46f, 0.3f, 0.46f}, trim);
    m.Tapered({0, 0.45f, 0}, {0.36f, 0.3f, 0.36f}, 0.06f, 0.06f, 0.06f, iron);
    m.Cylinder({0, 0.6f, 0}, {0, 4.0f, 0}, 0.09f, 8, iron);
    m.Cylinder({0, 4.0f, 0}, {0, 7.0f, 0}, 0.07f, 8, iron);
    m.Cylinder({0, 3.6f, 0}, {0, 3.75f, 0}, 0.11f, 8, trim);
    // The arm bends out from the pole's top towards the lamp.
    m.Hexahedron({Vector3{-0.04f, 6.8f, 0}, {0.04f, 6.8f, 0}, {0.04f, 6.9f, 0}, {-0.04f, 6.9f, 0},
                  {-0.04f, 7.08f, 0.6f}, {0.04f, 7.08f, 0.6f}, {0.04f, 7.16f, 0.6f}, {-0.04f, 7.16f, 0.6f}},
                 iron);
    m.Box({0, 7.12f, 1.0f}, {0.08f, 0.08f, 0.8f}, iron);
    m.Tapered({0, 7.08f, 1.7f}, {0.4f, 0.14f, 0.76f}, 0.06f, 0.06f, 0.06f, trim);
    m.Box({0, 6.98f, 1.7f}, {0.32f, 0.06f, 0.62f}, glow, Surface::Glow);
    return m;
}

// The bank's portico: six fluted columns on square bases with capitals under their abacus, over
// the plinth at y = 0.9 up to the entablature at 9.4, in the bank's own space (front to +Z).
ModelBuilder BankColonnade() {
    ModelBuilder m;
    m.name = "bank-colonnade";
    Color marble = Hex("#f6f2e8"), shade = Hex("#e2dccd"), gold = Hex("#c9a43a");
    for (int k = 0; k < 6; ++k) {
        float x = -12.5f + 5.0f * static_cast<float>(k), z = 8.5f;
        m.Box({x, 0.98f, z}, {1.5f, 0.16f, 1.5f}, shade);
        m.Cylinder({x, 1.06f, z}, {x, 1.3f, z}, 0.68f, 16, marble);
        m.Cylinder({x, 1.3f, z}, {x, 8.8f, z}, 0.55f, 16, marble);
        // Flutes: shallow dark grooves down the shaft.
        for (int f = 0; f < 8; ++f) {
            float a = 2.0f * 3.14159265f * (static_cast<float>(f) + 0.25f) / 8.0f;
            Vector3 d{std::cos(a), 0, std::sin(a)};
            m.Cylinder(Vector3{x, 1.45f, z} + d * 0.53f, Vector3{x, 8.65f, z} + d * 0.53f, 0.06f, 4, shade);
        }
        m.Cylinder({x, 8.8f, z}, {x, 9.1f, z}, 0.66f, 16, marble);
        m.Cylinder({x, 8.88f, z}, {x, 8.96f, z}, 0.68f, 16, gold);
        m.Box({x, 9.25f, z}, {1.6f, 0.3f, 1.6f}, shade);
    }
    // A pediment over the entablature, and the gilded frieze under it.
    m.Hexahedron({Vector3{-15.5f, 10.9f, 9.9f}, {15.5f, 10.9f, 9.9f}, {15.5f, 10.9f, 10.4f}, {-15.5f, 10.9f, 10.4f},
                  {-0.05f, 13.6f, 9.9f}, {0.05f, 13.6f, 9.9f}, {0.05f, 13.6f, 10.4f}, {-0.05f, 13.6f, 10.4f}},
                 marble);
    m.Box({0, 9.55f, 10.32f}, {31.0f, 0.2f, 0.1f}, gold);
    return m;
}

// The vault door the cash is carried to, set into the banking hall's front (z = 5) behind the
// columns: a steel frame round a massive round door with its locking bolts, hinges and the wheel
// that opens it, under a gilded lintel.
ModelBuilder BankVault() {
    ModelBuilder m;
    m.name = "bank-vault";
    Color steel = Hex("#9aa3ad"), dark = Hex("#3f454c"), bright = Hex("#d3d9e0"), gold = Hex("#c9a43a");
    const float wall = 5.0f, y = 3.3f;
    m.Box({0, 3.35f, wall + 0.06f}, {4.6f, 4.9f, 0.12f}, dark);
    m.Box({0, 6.05f, wall + 0.1f}, {5.2f, 0.4f, 0.2f}, gold);
    for (float x : {-2.45f, 2.45f})
        m.Box({x, 3.45f, wall + 0.1f}, {0.3f, 5.1f, 0.2f}, steel * 0.85f);
    const float face = wall + 0.12f;
    m.Cylinder({0, y, face}, {0, y, face + 0.08f}, 2.1f, 28, steel * 0.8f);
    m.Cylinder({0, y, face + 0.08f}, {0, y, face + 0.34f}, 1.9f, 28, steel);
    m.Cylinder({0, y, face + 0.34f}, {0, y, face + 0.4f}, 1.3f, 28, bright);
    for (int i = 0; i < 12; ++i) {
        float a = 2.0f * 3.14159265f * static_cast<float>(i) / 12.0f;
        Vector3 c{std::cos(a) * 1.6f, y + std::sin(a) * 1.6f, face + 0.34f};
        m.Cylinder(c, c + Vector3{0, 0, 0.08f}, 0.11f, 6, dark);
    }
    // The wheel: a hub and three spokes with knobs.
    m.Cylinder({0, y, face + 0.4f}, {0, y, face + 0.58f}, 0.26f, 12, dark);
    Vector3 hub{0, y, face + 0.52f};
    for (int i = 0; i < 3; ++i) {
        float a = 2.0f * 3.14159265f * static_cast<float>(i) / 3.0f + 0.5f;
        Vector3 d{std::cos(a), std::sin(a), 0};
        m.Cylinder(hub, hub + d * 0.85f, 0.055f, 6, bright);
        m.Cylinder(hub + d * 0.85f + Vector3{0, 0, -0.05f}, hub + d * 0.85f + Vector3{0, 0, 0.1f}, 0.11f, 8, gold);
    }
    for (float hy : {y - 1.1f, y + 1.1f})
        m.Box({-2.05f, hy, face + 0.2f}, {0.32f, 0.55f, 0.36f}, dark);
    return m;
}

} // namespace

std::vector<TownPiece> TownPieces() {
    return {{"window-row", WindowRow()},      {"shop-front", ShopFront()},
            {"roof-top", RoofTop()},          {"bench", Bench()},
            {"bin", Bin()},                   {"planter", Planter()},
            {"street-light", StreetLight()},  {"bank-colonnade", BankColonnade()},
            {"bank-vault", BankVault()}};
}

} // namespace modelgen
