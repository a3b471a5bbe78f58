#include "Aircraft.h"

namespace modelgen {
namespace {

struct Scheme {
    Color body = Hex("#1f3a6b"), band = Hex("#f2f2ee"), glass = Hex("#16232f"), metal = Hex("#4a4d52"),
          skid = Hex("#2a2b2e"), blade = Hex("#2e3033");
};

ModelBuilder Airframe(const Scheme& c) {
    ModelBuilder m;
    m.name = "helicopter";
    // The cabin: a rounded box narrowing to its roof, the nose glass ahead of it.
    m.Tapered({0, 1.45f, 0.2f}, {1.7f, 1.5f, 3.4f}, 0.25f, 0.6f, 0.4f, c.body);
    m.Tapered({0, 1.2f, 2.05f}, {1.45f, 1.0f, 0.5f}, 0.2f, 0.35f, 0, c.glass);
    m.Box({0, 1.45f, 0.55f}, {1.74f, 0.55f, 1.4f}, c.glass); // the side windows, proud of the body
    m.Box({0, 1.02f, 0.2f}, {1.74f, 0.16f, 3.2f}, c.band);   // the white band along the doors
    // The engine housing over the cabin and the mast up to the hub.
    m.Tapered({0, 2.35f, -0.2f}, {1.0f, 0.5f, 1.9f}, 0.15f, 0.3f, 0.5f, c.body);
    m.Cylinder({kMainRotorHub.x, 2.55f, kMainRotorHub.z}, {kMainRotorHub.x, kMainRotorHub.y, kMainRotorHub.z}, 0.12f,
               8, c.metal);
    // The tail boom, tapering to the fin.
    m.Hexahedron({Vector3{-0.32f, 1.55f, -1.4f}, Vector3{0.32f, 1.55f, -1.4f}, Vector3{0.12f, 1.8f, -6.1f},
                  Vector3{-0.12f, 1.8f, -6.1f}, Vector3{-0.32f, 2.15f, -1.4f}, Vector3{0.32f, 2.15f, -1.4f},
                  Vector3{0.12f, 2.0f, -6.1f}, Vector3{-0.12f, 2.0f, -6.1f}},
                 c.body);
    m.Tapered({0, 2.35f, -6.0f}, {0.1f, 0.9f, 0.7f}, 0.01f, 0.3f, 0, c.body); // the fin
    m.Box({0, 1.9f, -5.4f}, {1.3f, 0.06f, 0.35f}, c.body);                    // the tailplane
    m.Cylinder({0.12f, kTailRotorHub.y, kTailRotorHub.z}, {kTailRotorHub.x, kTailRotorHub.y, kTailRotorHub.z}, 0.06f,
               6, c.metal);
    // Skids on their struts.
    for (float side : {-1.0f, 1.0f}) {
        m.Box({side * 0.85f, 0.06f, 0.3f}, {0.1f, 0.1f, 3.0f}, c.skid);
        m.Box({side * 0.85f, 0.11f, 1.85f}, {0.1f, 0.08f, 0.2f}, c.skid); // the toe turning up
        for (float z : {-0.5f, 1.1f})
            m.Box({side * 0.75f, 0.4f, z}, {0.08f, 0.65f, 0.08f}, c.skid);
    }
    // Lamps: the searchlight under the nose, a red beacon on the tail, navigation lights.
    m.Box({0, 0.62f, 1.5f}, {0.3f, 0.2f, 0.3f}, Hex("#fff4d6"), Surface::Glow);
    m.Box({0, 2.85f, -6.15f}, {0.12f, 0.12f, 0.12f}, Hex("#ff2a18"), Surface::Glow);
    m.Box({-0.66f, 1.9f, -5.4f}, {0.06f, 0.08f, 0.12f}, Hex("#ff2a18"), Surface::Glow);
    m.Box({0.66f, 1.9f, -5.4f}, {0.06f, 0.08f, 0.12f}, Hex("#30ff60"), Surface::Glow);
    return m;
}

ModelBuilder MainRotor(const Scheme& c) {
    ModelBuilder m;
    m.name = "helicopter-rotor";
    m.Cylinder({0, -0.08f, 0}, {0, 0.1f, 0}, 0.22f, 10, c.metal);
    // Four blades, two long boxes crossing at the hub, with light tips to show the spin.
    m.Box({0, 0, 0}, {10.4f, 0.05f, 0.32f}, c.blade);
    m.Box({0, 0, 0}, {0.32f, 0.05f, 10.4f}, c.blade);
    for (float end : {-1.0f, 1.0f}) {
        m.Box({end * 5.0f, 0.005f, 0}, {0.45f, 0.05f, 0.33f}, c.band);
        m.Box({0, 0.005f, end * 5.0f}, {0.33f, 0.05f, 0.45f}, c.band);
    }
    return m;
}

ModelBuilder TailRotor(const Scheme& c) {
    ModelBuilder m;
    m.name = "helicopter-tail-rotor";
    m.Cylinder({-0.05f, 0, 0}, {0.08f, 0, 0}, 0.09f, 8, c.metal);
    m.Box({0, 0, 0}, {0.04f, 1.5f, 0.16f}, c.blade);
    m.Box({0, 0, 0}, {0.04f, 0.16f, 1.5f}, c.blade);
    for (float end : {-1.0f, 1.0f})
        m.Box({0.005f, end * 0.68f, 0}, {0.04f, 0.16f, 0.17f}, c.band);
    return m;
}

} // namespace

std::vector<AircraftPart> AircraftParts() {
    const Scheme c;
    return {{"helicopter", Airframe(c)}, {"helicopter-rotor", MainRotor(c)}, {"helicopter-tail-rotor", TailRotor(c)}};
}

} // namespace modelgen
