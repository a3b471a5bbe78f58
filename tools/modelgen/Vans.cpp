#include "Vans.h"

#include "Bodywork.h"

namespace modelgen {
namespace {

// Where the vans' templates put their wheels, lamps and cameras.
constexpr float kFront = 2.9f, kRear = -2.62f, kBelt = 1.05f, kCabBack = 1.3f, kCabFront = 2.55f;

struct Livery {
    Color body, plate, band, glass, trim, bumper, chrome;
    float boxTop, cabTop;
};

Livery LiveryOf(const VanKind& k) {
    if (k.armoured)
        return {Hex("#5d6b5a"), Hex("#3b4538"), Hex("#d8b13a"), Hex("#16202a"), Hex("#232624"), Hex("#2a2a2c"),
                Hex("#9aa39a"), 2.5f, 2.05f};
    return {Hex("#f2f4f7"), Hex("#1f5fa8"), Hex("#e0b23a"), Hex("#1b2733"), Hex("#2a2a2c"), Hex("#2a2a2c"),
            Hex("#c9ccd1"), 2.7f, 2.1f};
}

void Cab(ModelBuilder& m, const Livery& l, bool armoured) {
    float h = l.cabTop - 0.07f - kBelt, z0 = kCabBack, z1 = kCabFront;
    float inset = armoured ? 0.16f : 0.1f, slope = armoured ? 0.35f : 0.45f;
    m.Tapered({0, kBelt + h * 0.5f, (z0 + z1) * 0.5f}, {2.04f, h, z1 - z0}, inset, slope, 0, l.glass);
    m.Tapered({0, l.cabTop - 0.035f, (z0 + z1 - slope) * 0.5f + 0.01f}, {2.04f - 2 * inset + 0.06f, 0.07f, z1 - z0 - slope + 0.04f},
              0.03f, 0.03f, 0, l.body);
    // Door pillar and the panel below the side window's rear.
    m.Tapered({0, kBelt + h * 0.5f, z0 + 0.35f}, {2.06f, h, 0.14f}, inset, 0, 0, l.body);
    for (float side : {-1.0f, 1.0f}) {
        m.Box({side * 1.12f, kBelt + 0.3f, z1 - 0.2f}, {0.08f, 0.3f, 0.14f}, l.trim); // mirror
    }
    if (armoured) {
        // Plate over the windscreen: a visor and a bar across the glass leave two slits.
        m.Box({0, l.cabTop - 0.2f, z1 - slope * 0.25f}, {1.8f, 0.12f, 0.1f}, l.plate);
        m.Box({0, kBelt + h * 0.5f, z1 - slope * 0.5f + 0.03f}, {1.85f, 0.08f, 0.08f}, l.plate);
        for (float side : {-1.0f, 1.0f})
            m.Box({side * (1.02f - inset * 0.5f), kBelt + h * 0.5f, (z0 + z1) * 0.5f}, {0.06f, 0.08f, z1 - z0 - 0.3f},
                  l.plate);
    }
}

void CashBox(ModelBuilder& m, const Livery& l) {
    float z0 = kRear, z1 = kCabBack, mid = (z0 + z1) * 0.5f, len = z1 - z0;
    m.Tapered({0, (kBelt + l.boxTop) * 0.5f, mid}, {2.1f, l.boxTop - kBelt, len}, 0.05f, 0.05f, 0.04f, l.body);
    for (float side : {-1.0f, 1.0f}) {
        float x = side * 1.055f;
        // The bank's blue band with a gold line under it, and its coin on a blue panel.
        m.Box({x, 1.55f, mid}, {0.02f, 0.32f, len - 0.2f}, l.plate);
        m.Box({x, 1.35f, mid}, {0.02f, 0.05f, len - 0.2f}, l.band);
        m.Box({x, 2.2f, mid - 0.35f}, {0.025f, 0.62f, 0.9f}, l.plate);
        m.Cylinder({x - side * 0.02f, 2.2f, mid - 0.35f}, {x + side * 0.02f, 2.2f, mid - 0.35f}, 0.22f, 12, l.band);
        m.Box({x + side * 0.025f, 2.2f, mid - 0.35f}, {0.01f, 0.2f, 0.06f}, l.plate);
    }
    // Rear doors: the band across them, the split, handles and two small windows.
    float back = z0 - 0.012f;
    m.Box({0, 1.55f, back}, {1.96f, 0.32f, 0.02f}, l.plate);
    m.Box({0, (kBelt + l.boxTop) * 0.5f, back - 0.005f}, {0.03f, l.boxTop - kBelt - 0.1f, 0.02f}, l.trim);
    for (float side : {-1.0f, 1.0f}) {
        m.Box({side * 0.45f, 2.25f, back}, {0.55f, 0.35f, 0.02f}, l.glass);
        m.Box({side * 0.12f, 1.3f, back - 0.02f}, {0.05f, 0.2f, 0.04f}, l.chrome);
    }
    // The roof's light bar: blue with amber lamps at its ends.
    m.Box({0, l.boxTop + 0.09f, z1 - 0.5f}, {1.3f, 0.18f, 0.4f}, l.plate);
    for (float side : {-1.0f, 1.0f})
        m.Box({side * 0.5f, l.boxTop + 0.2f, z1 - 0.5f}, {0.26f, 0.08f, 0.3f}, Hex("#ffb020"), Surface::Glow);
}

void ArmouredBox(ModelBuilder& m, const Livery& l) {
    float z0 = kRear, z1 = kCabBack, mid = (z0 + z1) * 0.5f, len = z1 - z0;
    // Angled plate: the box narrows to its roof.
    m.Tapered({0, (kBelt + l.boxTop) * 0.5f, mid}, {2.2f, l.boxTop - kBelt, len}, 0.16f, 0.1f, 0.06f, l.body);
    m.Box({0, kBelt + 0.09f, mid}, {2.24f, 0.18f, len + 0.04f}, l.band);
    for (float side : {-1.0f, 1.0f}) {
        float x = side * 1.1f;
        // Two bolted plates a side.
        for (float z : {mid - len * 0.25f, mid + len * 0.25f}) {
            m.Box({x, 1.62f, z}, {0.05f, 0.82f, len * 0.46f}, l.plate);
            for (float dz : {-1.0f, 1.0f})
                for (float y : {1.28f, 1.96f})
                    m.Box({x + side * 0.03f, y, z + dz * (len * 0.23f - 0.1f)}, {0.03f, 0.06f, 0.06f}, l.chrome);
        }
        // Gun ports.
        m.Box({x + side * 0.03f, 1.75f, mid}, {0.03f, 0.12f, 0.3f}, l.trim);
    }
    // Rear door plate with a handle bar.
    m.Box({0, 1.72f, z0 - 0.02f}, {1.6f, 1.2f, 0.04f}, l.plate);
    m.Box({0, 1.45f, z0 - 0.05f}, {0.7f, 0.05f, 0.04f}, l.chrome);
    // The ring on the roof where the guard stands.
    m.Cylinder({0, l.boxTop, -1.2f}, {0, l.boxTop + 0.12f, -1.2f}, 0.58f, 14, l.plate);
    m.Cylinder({0, l.boxTop + 0.12f, -1.2f}, {0, l.boxTop + 0.14f, -1.2f}, 0.45f, 14, l.trim);
    // A ram on the nose.
    for (float side : {-0.55f, 0.55f})
        m.Box({side, 0.75f, kFront + 0.2f}, {0.1f, 0.5f, 0.1f}, l.trim);
    m.Box({0, 0.62f, kFront + 0.22f}, {1.8f, 0.1f, 0.08f}, l.trim);
    m.Box({0, 0.92f, kFront + 0.22f}, {1.6f, 0.1f, 0.08f}, l.trim);
}

} // namespace

std::vector<VanKind> VanKinds() { return {{"bank-cash-van", false}, {"armoured-bank-van", true}}; }

ModelBuilder BuildVan(const VanKind& k) {
    ModelBuilder m;
    m.name = k.file;
    Livery l = LiveryOf(k);
    Chassis c;
    c.front = kFront;
    c.rear = kRear;
    c.frontAxle = 1.85f;
    c.rearAxle = -1.65f;
    c.width = k.armoured ? 2.16f : 2.08f;
    c.wheelRadius = 0.4f;
    c.wheelWidth = 0.32f;
    c.clearance = 0.35f;
    c.belt = kBelt;
    c.paint = l.body;
    c.trim = l.trim;
    c.bumper = l.bumper;
    BuildLowerBody(m, c);
    // Grille and headlamps (the indicators and brake lights are the template's own, so they can light).
    m.Box({0, 0.78f, kFront + 0.01f}, {0.9f, 0.22f, 0.04f}, l.trim);
    for (float side : {-1.0f, 1.0f}) {
        m.Box({side * 0.72f, 0.95f, kFront + 0.02f}, {0.34f, 0.16f, 0.04f}, Hex("#fff1cf"), Surface::Glow);
        // Tail lamps high on the box's corners, above the template's brake lights.
        m.Box({side * 0.92f, 1.25f, kRear - 0.03f}, {0.16f, 0.26f, 0.04f}, Hex("#ff2a18"), Surface::Glow);
    }
    Cab(m, l, k.armoured);
    if (k.armoured)
        ArmouredBox(m, l);
    else
        CashBox(m, l);
    return m;
}

} // namespace modelgen
