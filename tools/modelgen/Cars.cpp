#include "Cars.h"

#include "Bodywork.h"

#include "JsonText.h"

#include <cmath>

namespace modelgen {
namespace {

// Template numbers to the millimetre, so the files read like hand-written ones.
double Mm(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }

constexpr float kClearance = 0.22f;
constexpr float kWheelWidth = 0.24f;

Color Headlamp() { return Hex("#fff1cf"); }
Color TailLamp() { return Hex("#ff2a18"); }
Color Indicator() { return Hex("#ffa21f"); }

// The car's height at the waist, where the glass starts.
float Belt(const CarKind& k) {
    switch (k.shape) {
    case CarShape::Suv:
    case CarShape::Pickup:
        return 1.05f;
    case CarShape::BoxVan:
        return 1.15f;
    default:
        return 0.88f;
    }
}

// The glass house from its rear to its front (z), before the slopes.
std::pair<float, float> Cabin(const CarKind& k) {
    float h = k.length * 0.5f;
    switch (k.shape) {
    case CarShape::Sedan:
        return {-h + 1.05f, h - 1.35f};
    case CarShape::Hatchback:
        return {-h + 0.25f, h - 1.05f};
    case CarShape::Suv:
        return {-h + 0.2f, h - 1.15f};
    case CarShape::Pickup:
        return {-h + 2.15f, h - 1.3f};
    case CarShape::BoxVan:
        return {h - 1.55f, h - 0.55f};
    }
    return {-h, h};
}

void Lower(ModelBuilder& m, const CarKind& k, float belt) {
    Chassis c;
    c.front = k.length * 0.5f;
    c.rear = -c.front;
    c.frontAxle = k.wheelBase * 0.5f;
    c.rearAxle = -c.frontAxle;
    c.width = k.width;
    c.wheelRadius = k.wheelRadius;
    c.wheelWidth = kWheelWidth;
    c.clearance = kClearance;
    c.belt = belt;
    c.paint = k.paint;
    c.trim = k.trim;
    c.bumper = k.bullBar ? k.trim : k.accent;
    BuildLowerBody(m, c);
    m.Box({0, belt - 0.2f, c.front + 0.01f}, {k.width * 0.42f, 0.16f, 0.04f}, k.trim); // grille
}

void Lamps(ModelBuilder& m, const CarKind& k, float belt) {
    float hl = k.length * 0.5f, hw = k.width * 0.5f;
    for (float side : {-1.0f, 1.0f}) {
        m.Box({side * (hw - 0.26f), belt - 0.17f, hl + 0.02f}, {0.34f, 0.13f, 0.04f}, Headlamp(), Surface::Glow);
        m.Box({side * (hw - 0.05f), belt - 0.17f, hl + 0.015f}, {0.09f, 0.1f, 0.03f}, Indicator(), Surface::Glow);
        m.Box({side * (hw - 0.2f), belt - 0.15f, -hl - 0.02f}, {0.3f, 0.14f, 0.04f}, TailLamp(), Surface::Glow);
    }
}

void GlassHouse(ModelBuilder& m, const CarKind& k, float belt) {
    auto [z0, z1] = Cabin(k);
    float hw = k.width * 0.5f, top = k.roof - 0.07f;
    float h = top - belt;
    float slopeFront = k.shape == CarShape::BoxVan ? 0.25f : (k.shape == CarShape::Suv ? 0.45f : 0.7f);
    float slopeBack = k.shape == CarShape::Sedan ? 0.55f : (k.shape == CarShape::Hatchback ? 0.3f : 0.1f);
    float inset = 0.14f;
    m.Tapered({0, belt + h * 0.5f, (z0 + z1) * 0.5f}, {k.width - 0.1f, h, z1 - z0}, inset, slopeFront, slopeBack,
              k.glass);
    // The roof follows the glass, a little proud of it.
    float r0 = z0 + slopeBack - 0.03f, r1 = z1 - slopeFront + 0.03f;
    m.Tapered({0, top + 0.035f, (r0 + r1) * 0.5f}, {k.width - 0.1f - 2 * inset + 0.06f, 0.07f, r1 - r0}, 0.03f, 0.03f,
              0.03f, k.paint);
    // Pillars between the doors' windows and behind the windscreen, in the body colour.
    float pillarZ = (k.shape == CarShape::Pickup || k.shape == CarShape::BoxVan) ? z0 + 0.06f : (z0 + z1) * 0.5f;
    m.Tapered({0, belt + h * 0.5f, pillarZ}, {k.width - 0.08f, h, 0.12f}, inset, 0, 0, k.paint);
    // Mirrors.
    for (float side : {-1.0f, 1.0f})
        m.Box({side * (hw + 0.06f), belt + 0.08f, z1 - 0.15f}, {0.14f, 0.12f, 0.18f}, k.paint);
    // A cab ahead of a box: the box itself.
    if (k.shape == CarShape::BoxVan)
        m.Box({0, (belt + k.roof + 0.2f) * 0.5f - 0.02f, (-k.length * 0.5f + z0) * 0.5f},
              {k.width + 0.04f, k.roof + 0.2f - belt, z0 + k.length * 0.5f}, k.accent);
}

void Extras(ModelBuilder& m, const CarKind& k, float belt) {
    float hl = k.length * 0.5f, hw = k.width * 0.5f;
    auto [z0, z1] = Cabin(k);
    if (k.stripes)
        for (float x : {-0.22f, 0.22f}) {
            m.Box({x, belt + 0.005f, (z1 + hl) * 0.5f + 0.05f}, {0.16f, 0.02f, hl - z1 - 0.1f}, k.accent);
            m.Box({x, k.roof + 0.005f, (z0 + z1) * 0.5f}, {0.16f, 0.02f, (z1 - z0) - 1.3f}, k.accent);
        }
    if (k.spoiler) {
        for (float side : {-0.6f, 0.6f})
            m.Box({side, belt + 0.08f, -hl + 0.2f}, {0.06f, 0.16f, 0.1f}, k.trim);
        m.Box({0, belt + 0.18f, -hl + 0.2f}, {k.width - 0.1f, 0.04f, 0.3f}, k.trim);
    }
    if (k.bullBar) {
        for (float side : {-0.45f, 0.45f})
            m.Box({side, kClearance + 0.45f, hl + 0.15f}, {0.06f, 0.6f, 0.06f}, k.trim);
        m.Box({0, kClearance + 0.72f, hl + 0.15f}, {1.0f, 0.06f, 0.06f}, k.trim);
    }
    if (k.roofRack)
        for (float side : {-1.0f, 1.0f})
            m.Box({side * (hw - 0.28f), k.roof + 0.05f, (z0 + z1) * 0.5f - 0.1f}, {0.05f, 0.06f, (z1 - z0) - 0.9f},
                  k.trim);
    if (k.roofSign) {
        m.Box({0, k.roof + 0.14f, (z0 + z1) * 0.5f}, {0.62f, 0.2f, 0.24f}, Hex("#ffe27a"), Surface::Glow);
        m.Box({0, k.roof + 0.02f, (z0 + z1) * 0.5f}, {0.7f, 0.05f, 0.3f}, k.trim);
    }
    if (k.checkers)
        for (int i = 0; i < 14; ++i) {
            float z = -hl + 0.5f + i * (k.length - 1.0f) / 14.0f;
            Color c = i % 2 ? Hex("#1b1b1b") : Hex("#f2f2ee");
            for (float side : {-1.0f, 1.0f})
                m.Box({side * (hw + 0.006f), belt - 0.07f, z + 0.125f}, {0.012f, 0.09f, (k.length - 1.0f) / 14.0f}, c);
        }
    if (k.shape == CarShape::Pickup) {
        // The load bed: a liner between the rails, a tailgate and a roll bar behind the cab.
        float bed0 = -hl + 0.1f, bed1 = z0 - 0.05f;
        m.Box({0, belt + 0.012f, (bed0 + bed1) * 0.5f}, {k.width - 0.2f, 0.025f, bed1 - bed0}, k.trim);
        for (float side : {-1.0f, 1.0f})
            m.Box({side * (hw - 0.05f), belt + 0.15f, (bed0 + bed1) * 0.5f}, {0.1f, 0.3f, bed1 - bed0}, k.paint);
        m.Box({0, belt + 0.15f, bed0}, {k.width, 0.3f, 0.1f}, k.paint);
        if (k.rollBar) {
            for (float side : {-1.0f, 1.0f})
                m.Box({side * (hw - 0.12f), belt + 0.35f, bed1 - 0.12f}, {0.07f, 0.7f, 0.07f}, k.trim);
            m.Box({0, belt + 0.68f, bed1 - 0.12f}, {k.width - 0.2f, 0.07f, 0.07f}, k.trim);
        }
    }
    if (k.shape == CarShape::Suv)
        m.Cylinder({0, belt - 0.05f, -hl - 0.02f}, {0, belt - 0.05f, -hl - 0.24f}, 0.34f, 10, k.trim);
}

} // namespace

std::vector<CarKind> CarKinds() {
    std::vector<CarKind> out;
    auto add = [&](CarKind k) { out.push_back(std::move(k)); };
    CarKind k;
    k = {};
    k.file = "robber-sedan";
    k.title = "Robber Sedan";
    k.role = "robbers";
    k.note = "a black muscle sedan with red stripes over the hood and roof and a rear spoiler";
    k.length = 4.7f, k.width = 1.9f, k.roof = 1.36f, k.wheelRadius = 0.35f, k.wheelBase = 2.85f;
    k.paint = Hex("#1d1f24"), k.accent = Hex("#c8232c"), k.glass = Hex("#0e1216"), k.trim = Hex("#0b0b0c");
    k.stripes = k.spoiler = true;
    add(k);
    k = {};
    k.file = "robber-pickup";
    k.title = "Robber Pickup";
    k.role = "robbers";
    k.note = "a dark olive pickup with a roll bar behind the cab and an open bed for a gunman";
    k.shape = CarShape::Pickup;
    k.length = 5.3f, k.width = 1.98f, k.roof = 1.85f, k.wheelRadius = 0.4f, k.wheelBase = 3.2f;
    k.paint = Hex("#3f4630"), k.accent = Hex("#25282b"), k.glass = Hex("#11161a"), k.trim = Hex("#141516");
    k.rollBar = true;
    add(k);
    k = {};
    k.file = "robber-suv";
    k.title = "Robber SUV";
    k.role = "robbers";
    k.note = "a maroon four-by-four with a bull bar, roof rails and a spare wheel on the tailgate";
    k.shape = CarShape::Suv;
    k.length = 4.8f, k.width = 1.98f, k.roof = 1.88f, k.wheelRadius = 0.4f, k.wheelBase = 2.9f;
    k.paint = Hex("#5a1a22"), k.accent = Hex("#2a2a2c"), k.glass = Hex("#10151a"), k.trim = Hex("#161617");
    k.bullBar = k.roofRack = true;
    add(k);
    k = {};
    k.file = "robber-getaway";
    k.title = "Getaway Van";
    k.role = "robbers";
    k.note = "the robbers' getaway: a charcoal cab with a bull bar ahead of a dark red box, the cash in the back";
    k.shape = CarShape::BoxVan;
    k.length = 5.2f, k.width = 2.0f, k.roof = 2.25f, k.wheelRadius = 0.4f, k.wheelBase = 3.2f;
    k.paint = Hex("#2b2d31"), k.accent = Hex("#6b1f22"), k.glass = Hex("#0e1216"), k.trim = Hex("#111213");
    k.stripes = k.bullBar = true;
    add(k);
    k = {};
    k.file = "traffic-hatchback";
    k.title = "Hatchback";
    k.role = "traffic";
    k.note = "a small red city hatchback";
    k.shape = CarShape::Hatchback;
    k.length = 3.9f, k.width = 1.75f, k.roof = 1.5f, k.wheelRadius = 0.31f, k.wheelBase = 2.45f;
    k.paint = Hex("#c8372d"), k.accent = Hex("#3a3c40"), k.glass = Hex("#2b3b4c"), k.trim = Hex("#222326");
    add(k);
    k = {};
    k.file = "traffic-sedan";
    k.title = "Sedan";
    k.role = "traffic";
    k.note = "a family saloon in steel blue";
    k.length = 4.6f, k.width = 1.82f, k.roof = 1.45f, k.wheelRadius = 0.33f, k.wheelBase = 2.75f;
    k.paint = Hex("#3d6a9a"), k.accent = Hex("#bfc3c7"), k.glass = Hex("#2b3b4c"), k.trim = Hex("#222326");
    add(k);
    k = {};
    k.file = "traffic-taxi";
    k.title = "Taxi";
    k.role = "traffic";
    k.note = "a yellow cab with a chequered band and a roof sign that lights up";
    k.length = 4.6f, k.width = 1.82f, k.roof = 1.45f, k.wheelRadius = 0.33f, k.wheelBase = 2.75f;
    k.paint = Hex("#f2c230"), k.accent = Hex("#2a2b2e"), k.glass = Hex("#2b3b4c"), k.trim = Hex("#1d1e21");
    k.roofSign = k.checkers = true;
    add(k);
    k = {};
    k.file = "traffic-estate";
    k.title = "Estate";
    k.role = "traffic";
    k.note = "a light green estate car with roof rails";
    k.shape = CarShape::Suv;
    k.length = 4.7f, k.width = 1.85f, k.roof = 1.58f, k.wheelRadius = 0.34f, k.wheelBase = 2.8f;
    k.paint = Hex("#8fb996"), k.accent = Hex("#3a3c40"), k.glass = Hex("#2b3b4c"), k.trim = Hex("#26282b");
    k.roofRack = true;
    add(k);
    k = {};
    k.file = "traffic-delivery";
    k.title = "Delivery Van";
    k.role = "traffic";
    k.note = "a white box van with a blue cab";
    k.shape = CarShape::BoxVan;
    k.length = 5.4f, k.width = 2.05f, k.roof = 2.3f, k.wheelRadius = 0.38f, k.wheelBase = 3.3f;
    k.paint = Hex("#2f5d8c"), k.accent = Hex("#eeeeea"), k.glass = Hex("#2b3b4c"), k.trim = Hex("#222326");
    add(k);
    k = {};
    k.file = "rescue-jeep";
    k.title = "Rescue Jeep";
    k.role = "rescue";
    k.note = "a sand-coloured jeep with a bull bar, a roll bar and an open back for the freed hostages";
    k.shape = CarShape::Pickup;
    k.length = 4.4f, k.width = 1.9f, k.roof = 1.8f, k.wheelRadius = 0.42f, k.wheelBase = 2.6f;
    k.paint = Hex("#b59b6a"), k.accent = Hex("#3b3f2c"), k.glass = Hex("#1a2228"), k.trim = Hex("#1c1d1b");
    k.bullBar = k.rollBar = true;
    add(k);
    return out;
}

ModelBuilder BuildCar(const CarKind& k) {
    ModelBuilder m;
    m.name = k.file;
    float belt = Belt(k);
    Lower(m, k, belt);
    GlassHouse(m, k, belt);
    Lamps(m, k, belt);
    Extras(m, k, belt);
    return m;
}

ModelBuilder BuildWheel() {
    ModelBuilder m;
    m.name = "wheel";
    m.Cylinder({-0.5f, 0, 0}, {0.5f, 0, 0}, 1.0f, 14, Hex("#1c1c1e"));
    m.Cylinder({-0.53f, 0, 0}, {0.53f, 0, 0}, 0.62f, 10, Hex("#b9bcc0"));
    m.Cylinder({-0.56f, 0, 0}, {0.56f, 0, 0}, 0.18f, 6, Hex("#6a6d72"));
    return m;
}

nlohmann::ordered_json CarTemplate(const CarKind& k) {
    using json = nlohmann::ordered_json;
    float r = k.wheelRadius, x = k.width * 0.5f - kWheelWidth * 0.5f - 0.02f;
    json children = json::array();
    children.push_back({{"name", "Body"},
                        {"components",
                         {{{"type", "MeshFilter"}, {"fields", {{"mesh", "models/cars/" + k.file + ".glb"}}}},
                          {{"type", "MeshRenderer"}}}}});
    struct W {
        const char* id;
        const char* name;
        float side, axle;
    };
    for (W w : {W{"wfl", "Wheel FL", -1, 1}, W{"wfr", "Wheel FR", 1, 1}, W{"wrl", "Wheel RL", -1, -1},
                W{"wrr", "Wheel RR", 1, -1}}) {
        json tyre = {{"name", "Tyre"},
                     {"transform", {{"scale", {Mm(kWheelWidth), Mm(r), Mm(r)}}}},
                     {"components",
                      {{{"type", "MeshFilter"}, {"fields", {{"mesh", "models/cars/wheel.glb"}}}},
                       {{"type", "MeshRenderer"}}}}};
        children.push_back({{"id", w.id},
                            {"name", w.name},
                            {"transform", {{"position", {Mm(w.side * x), Mm(r), Mm(w.axle * k.wheelBase * 0.5f)}}}},
                            {"children", json::array({tyre})}});
    }
    float top = k.roof + (k.roofSign ? 0.24f : 0.0f);
    json collider = {{"type", "BoxCollider"},
                     {"fields",
                      {{"center", {0, Mm((kClearance + top) * 0.5f), 0}},
                       {"size", {Mm(k.width), Mm(top - kClearance), Mm(k.length + 0.2f)}}}}};
    json object = {{"name", k.title}};
    if (k.role == "traffic") object["layer"] = "Traffic";
    object["components"] = json::array({collider});
    object["children"] = children;
    return {{"object", object}};
}

std::string CarsReadme(const std::vector<CarKind>& kinds) {
    std::string s = "# Cars\n\n"
                    "Made by `tools/modelgen` (run `build/<preset>/tools/modelgen/modelgen content`); do not edit by\n"
                    "hand. Each template is a car standing on the ground at its origin, its nose along +z: a `Body`\n"
                    "(one model of vertex-coloured paint plus its lamps, two draws for every car of the kind), four\n"
                    "wheels with the ids `wfl`, `wfr`, `wrl`, `wrr` (each a `Tyre` child, so a wheel object can spin\n"
                    "and steer) and a `BoxCollider` around the body. Add the driving components (a rigid body, an\n"
                    "agent or a vehicle controller) where the car is placed. Traffic cars are on the \"Traffic\" layer.\n\n"
                    "| template | role | length x width x height (m) | wheel radius | looks |\n|---|---|---|---|---|\n";
    char buf[512];
    for (const auto& k : kinds) {
        std::snprintf(buf, sizeof buf, "| `templates/cars/%s.json` | %s | %.1f x %.2f x %.2f | %.2f | %s |\n",
                      k.file.c_str(), k.role.c_str(), k.length, k.width, k.roof, k.wheelRadius, k.note.c_str());
        s += buf;
    }
    return s;
}

} // namespace modelgen
