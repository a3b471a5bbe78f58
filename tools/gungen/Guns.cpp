#include "Guns.h"

namespace gungen {

using modelgen::Hex;
using modelgen::ModelBuilder;
using V = engine::Vector3;

namespace {

const engine::Color kSteel = Hex("#2b2e33");
const engine::Color kBlack = Hex("#17181b");
const engine::Color kPolymer = Hex("#23252a");
const engine::Color kWood = Hex("#7a4a24");
const engine::Color kBrass = Hex("#b08d3a");
const engine::Color kOlive = Hex("#4b5320");
const engine::Color kTan = Hex("#a58b62");
const engine::Color kGlass = Hex("#3f6f8f");

// A barrel along z from `from` to `to` at height y.
void Barrel(ModelBuilder& m, float y, float from, float to, float radius, engine::Color c) {
    m.Cylinder({0, y, from}, {0, y, to}, radius, 8, c);
}

ModelBuilder Pistol() {
    ModelBuilder m;
    m.name = "pistol";
    m.Box({0, 0.045f, 0.07f}, {0.03f, 0.032f, 0.19f}, kSteel);          // slide
    m.Box({0, 0.022f, 0.06f}, {0.028f, 0.018f, 0.15f}, kPolymer);       // frame
    m.Tapered({0, -0.035f, 0.0f}, {0.028f, 0.1f, 0.045f}, 0.0f, 0.008f, 0.0f, kPolymer); // grip
    m.Box({0, 0.0f, 0.035f}, {0.006f, 0.022f, 0.004f}, kBlack);         // trigger
    m.Box({0, 0.066f, 0.15f}, {0.004f, 0.008f, 0.006f}, kBlack);        // front sight
    m.Box({0, 0.066f, -0.015f}, {0.016f, 0.008f, 0.006f}, kBlack);      // rear sight
    Barrel(m, 0.045f, 0.16f, 0.168f, 0.007f, kBlack);
    return m;
}

ModelBuilder Mp5() {
    ModelBuilder m;
    m.name = "mp5";
    m.Box({0, 0.04f, 0.1f}, {0.045f, 0.05f, 0.3f}, kBlack);             // receiver
    m.Box({0, 0.025f, 0.3f}, {0.05f, 0.045f, 0.12f}, kPolymer);         // handguard
    Barrel(m, 0.04f, 0.36f, 0.42f, 0.011f, kSteel);
    m.Tapered({0, -0.03f, 0.02f}, {0.035f, 0.09f, 0.045f}, 0.0f, 0.01f, 0.0f, kPolymer); // grip
    m.Box({0, -0.05f, 0.14f}, {0.022f, 0.13f, 0.04f}, kSteel);          // curved magazine
    m.Box({0, 0.075f, 0.0f}, {0.012f, 0.02f, 0.03f}, kBlack);           // rear drum sight
    m.Box({0, 0.075f, 0.33f}, {0.008f, 0.025f, 0.01f}, kBlack);         // front sight hood
    m.Box({0, 0.035f, -0.14f}, {0.02f, 0.05f, 0.16f}, kBlack);          // stock strut
    m.Box({0, 0.02f, -0.23f}, {0.04f, 0.08f, 0.02f}, kPolymer);         // butt plate
    return m;
}

ModelBuilder Shotgun() {
    ModelBuilder m;
    m.name = "shotgun";
    m.Box({0, 0.035f, 0.06f}, {0.045f, 0.055f, 0.2f}, kSteel);          // receiver
    Barrel(m, 0.055f, 0.15f, 0.68f, 0.013f, kSteel);
    Barrel(m, 0.022f, 0.15f, 0.6f, 0.012f, kBlack);                     // magazine tube
    m.Box({0, 0.02f, 0.35f}, {0.05f, 0.045f, 0.16f}, kWood);            // pump
    m.Tapered({0, -0.02f, -0.07f}, {0.035f, 0.085f, 0.06f}, 0.0f, 0.0f, 0.01f, kWood); // grip
    m.Tapered({0, -0.005f, -0.25f}, {0.045f, 0.11f, 0.3f}, 0.004f, 0.0f, 0.06f, kWood); // stock
    m.Box({0, 0.085f, 0.64f}, {0.006f, 0.01f, 0.006f}, kBrass);         // bead sight
    return m;
}

ModelBuilder Ak47() {
    ModelBuilder m;
    m.name = "ak47";
    m.Box({0, 0.04f, 0.08f}, {0.045f, 0.055f, 0.3f}, kSteel);           // receiver
    m.Box({0, 0.035f, 0.3f}, {0.05f, 0.05f, 0.15f}, kWood);             // handguard
    m.Box({0, 0.072f, 0.28f}, {0.03f, 0.02f, 0.14f}, kWood);            // gas tube cover
    Barrel(m, 0.045f, 0.37f, 0.62f, 0.01f, kSteel);
    m.Box({0, 0.085f, 0.56f}, {0.006f, 0.03f, 0.012f}, kSteel);         // front sight post
    m.Tapered({0, -0.035f, -0.02f}, {0.032f, 0.09f, 0.045f}, 0.0f, 0.012f, 0.0f, kWood); // grip
    m.Hexahedron({V{-0.012f, 0.01f, 0.1f}, V{0.012f, 0.01f, 0.1f}, V{0.012f, 0.01f, 0.16f}, V{-0.012f, 0.01f, 0.16f},
                  V{-0.012f, -0.16f, 0.2f}, V{0.012f, -0.16f, 0.2f}, V{0.012f, -0.15f, 0.26f},
                  V{-0.012f, -0.15f, 0.26f}},
                 Hex("#5e4a22")); // curved magazine
    m.Tapered({0, 0.0f, -0.22f}, {0.04f, 0.1f, 0.3f}, 0.004f, 0.0f, 0.05f, kWood); // stock
    return m;
}

ModelBuilder M4() {
    ModelBuilder m;
    m.name = "m4";
    m.Box({0, 0.04f, 0.08f}, {0.045f, 0.06f, 0.26f}, kBlack);           // receiver
    m.Box({0, 0.08f, 0.1f}, {0.024f, 0.012f, 0.26f}, kSteel);           // top rail
    m.Cylinder({0, 0.045f, 0.21f}, {0, 0.045f, 0.42f}, 0.03f, 8, kPolymer); // handguard
    Barrel(m, 0.045f, 0.42f, 0.58f, 0.009f, kSteel);
    m.Box({0, 0.1f, 0.07f}, {0.032f, 0.03f, 0.07f}, kBlack);            // sight housing
    m.Box({0, 0.1f, 0.072f}, {0.022f, 0.02f, 0.074f}, kGlass);          // sight glass
    m.Tapered({0, -0.035f, -0.01f}, {0.032f, 0.09f, 0.045f}, 0.0f, 0.012f, 0.0f, kPolymer); // grip
    m.Box({0, -0.045f, 0.13f}, {0.022f, 0.12f, 0.05f}, kPolymer);       // magazine
    m.Box({0, 0.04f, -0.14f}, {0.03f, 0.035f, 0.18f}, kBlack);          // buffer tube
    m.Tapered({0, 0.015f, -0.24f}, {0.04f, 0.09f, 0.12f}, 0.004f, 0.02f, 0.0f, kTan); // stock
    return m;
}

ModelBuilder Sniper() {
    ModelBuilder m;
    m.name = "sniper";
    m.Tapered({0, 0.015f, 0.05f}, {0.05f, 0.07f, 0.55f}, 0.006f, 0.05f, 0.0f, kOlive); // stock and forend
    m.Box({0, 0.06f, 0.05f}, {0.04f, 0.04f, 0.22f}, kSteel);            // action
    Barrel(m, 0.065f, 0.16f, 0.9f, 0.011f, kSteel);
    m.Cylinder({0, 0.115f, -0.06f}, {0, 0.115f, 0.2f}, 0.022f, 10, kBlack); // scope
    m.Cylinder({0, 0.115f, 0.2f}, {0, 0.115f, 0.24f}, 0.03f, 10, kBlack);   // objective bell
    m.Box({0, 0.09f, 0.02f}, {0.02f, 0.03f, 0.02f}, kBlack);            // scope mounts
    m.Box({0, 0.09f, 0.14f}, {0.02f, 0.03f, 0.02f}, kBlack);
    m.Box({0.03f, 0.065f, 0.0f}, {0.03f, 0.01f, 0.01f}, kSteel);        // bolt handle
    m.Tapered({0, -0.02f, -0.3f}, {0.045f, 0.12f, 0.2f}, 0.004f, 0.0f, 0.03f, kOlive); // butt
    return m;
}

ModelBuilder Rocket() {
    ModelBuilder m;
    m.name = "rocket";
    // The round is a model of its own (`rocket-round`), shown in the tube while loaded.
    m.Cylinder({0, 0.06f, -0.45f}, {0, 0.06f, 0.45f}, 0.045f, 10, kOlive); // tube
    m.Cylinder({0, 0.06f, 0.42f}, {0, 0.06f, 0.45f}, 0.05f, 10, kBlack);  // muzzle ring
    m.Box({0, 0.0f, 0.0f}, {0.03f, 0.09f, 0.05f}, kBlack);              // grip
    m.Box({0, 0.0f, 0.2f}, {0.03f, 0.08f, 0.04f}, kBlack);              // fore grip
    m.Box({-0.05f, 0.09f, 0.1f}, {0.02f, 0.04f, 0.06f}, kBlack);        // sight
    return m;
}

// The rocket round, nose along z: the part that shows out of the launcher's tube, and the rocket
// in flight. Its origin is where it sits at the tube's mouth.
ModelBuilder RocketRound() {
    ModelBuilder m;
    m.name = "rocket-round";
    m.Cylinder({0, 0, -0.3f}, {0, 0, 0.02f}, 0.028f, 10, kOlive);      // motor
    m.Cylinder({0, 0, 0.02f}, {0, 0, 0.12f}, 0.036f, 10, kTan);        // warhead
    m.Cylinder({0, 0, 0.12f}, {0, 0, 0.17f}, 0.024f, 10, kTan);        // nose
    m.Cylinder({0, 0, 0.17f}, {0, 0, 0.2f}, 0.01f, 8, kTan);
    m.Box({0, 0, -0.26f}, {0.11f, 0.008f, 0.06f}, kBlack);             // fins
    m.Box({0, 0, -0.26f}, {0.008f, 0.11f, 0.06f}, kBlack);
    return m;
}

ModelBuilder Grenade() {
    ModelBuilder m;
    m.name = "grenade";
    m.Cylinder({0, -0.04f, 0}, {0, 0.04f, 0}, 0.032f, 10, kOlive);       // body
    m.Cylinder({0, 0.04f, 0}, {0, 0.06f, 0}, 0.015f, 8, kSteel);         // fuse
    m.Box({0.02f, 0.03f, 0}, {0.01f, 0.06f, 0.012f}, kSteel);           // lever
    m.Cylinder({-0.02f, 0.055f, -0.005f}, {-0.02f, 0.055f, 0.005f}, 0.012f, 8, kBrass); // ring
    return m;
}

} // namespace

const std::vector<GunKind>& GunKinds() {
    static const std::vector<GunKind> kinds = {
        {"pistol", "Pistol", {0, 0.045f, 0.17f}, Pistol},
        {"mp5", "MP5", {0, 0.04f, 0.43f}, Mp5},
        {"shotgun", "Shotgun", {0, 0.055f, 0.69f}, Shotgun},
        {"ak47", "AK-47", {0, 0.045f, 0.63f}, Ak47},
        {"m4", "M4 carbine", {0, 0.045f, 0.59f}, M4},
        {"sniper", "Sniper rifle", {0, 0.065f, 0.91f}, Sniper},
        {"rocket", "Rocket launcher", {0, 0.06f, 0.45f}, Rocket},
        {"grenade", "Grenade", {0, 0.0f, 0.05f}, Grenade},
        {"rocket-round", "Rocket round", {0, 0.0f, 0.2f}, RocketRound},
    };
    return kinds;
}

} // namespace gungen
