#include "TownWriter.h"

#include "JsonText.h"

#include <fstream>

namespace towngen {
namespace {

std::string MaterialPath(const std::string& name) {
    return std::string(kTownFolder) + "/materials/" + name + ".mat";
}
std::string TemplatePath(const std::string& file) { return std::string(kTownFolder) + "/" + file; }

struct MaterialDef {
    const char* name;
    const char* color;
    const char* emission = nullptr;
};

// Colours that read as a town through a phone camera: grey asphalt, pale pavements, warm facades.
const MaterialDef kMaterials[] = {
    {"asphalt", "#4b4e53"},
    {"parking-asphalt", "#5c5f63"},
    {"road-paint", "#f2f2ee"},
    {"kerb", "#d9d6cc"},
    {"pavement", "#b8b4aa"},
    {"courtyard", "#a9a396"},
    {"forecourt", "#cbc3b1"},
    {"path", "#c7b89a"},
    {"grass", "#5d8c3a"},
    {"concrete", "#a7a59f"},
    {"building-1", "#d9c7a7"},
    {"building-2", "#b5654a"},
    {"building-3", "#8fa3b5"},
    {"building-4", "#e8e2d4"},
    {"building-5", "#9c9c94"},
    {"building-6", "#c98f5a"},
    {"building-7", "#7e8c6a"},
    {"building-8", "#d4a5a5"},
    {"glass", "#2f4356"},
    {"roof", "#55595e"},
    {"bank-stone", "#ece6d8"},
    {"bank-column", "#f6f2e8"},
    {"gold", "#c9a43a"},
    {"bank-door", "#5a3b22"},
    {"metal", "#3b3f44"},
    {"lamp", "#fff4d6", "#ffe4a0"},
    {"wood", "#8a5a35"},
    {"bin", "#2f5d3a"},
    {"bark", "#5b4030"},
    {"leaves", "#4f7d32"},
    {"leaves-light", "#6d9a3f"},
    {"hedge", "#3f6b2a"},
    {"planter", "#9e978a"},
    {"water", "#4a86b0"},
    {"flag", "#1f3f7a"},
};
constexpr int kPaletteSize = 8;

Json Transform(Vector3 position, float yaw, Vector3 scale, int decimals) {
    Json t = Json::object();
    if (!(position == Vector3::Zero())) t["position"] = Vec(position, decimals);
    if (yaw != 0) t["rotation"] = Json::array({0, Num(yaw), 0});
    if (!(scale == Vector3::One())) t["scale"] = Vec(scale, decimals);
    return t;
}

void SetTransform(Json& object, Vector3 position, float yaw = 0, Vector3 scale = Vector3::One(),
                  int decimals = 3) {
    Json t = Transform(position, yaw, scale, decimals);
    if (!t.empty()) object["transform"] = t;
}

// What a part is to physics and navigation: only seen, floor to walk or drive on, or in the way.
enum class Body { Visual, Floor, Blocker };

// One object of a template: a primitive with a material.
class Parts {
public:
    explicit Parts(const Components& c) : c_(c) {}

    Json Make(const std::string& name, std::string_view mesh, const std::string& material, Vector3 position,
              Vector3 scale, Body body, int decimals = 3) const {
        Json o = {{"name", name}};
        SetTransform(o, position, 0, scale, decimals);
        Json list = Json::array();
        c_.Mesh(list, mesh, MaterialPath(material));
        if (body != Body::Visual) {
            // Primitive cylinders are 2 high, boxes 1: the collider spans the mesh either way.
            c_.Box(list, Vector3::Zero(), mesh == kNames.cylinder ? Vector3{1, 2, 1} : Vector3::One());
            c_.NavSource(list, body == Body::Floor);
        }
        if (!list.empty()) o["components"] = list;
        return o;
    }
    // A model that brings its own look (vertex colours), drawn for every building in one go.
    Json Model(const std::string& name, const std::string& model, Vector3 position, Vector3 scale,
               int decimals = 5) const {
        Json o = {{"name", name}};
        SetTransform(o, position, 0, scale, decimals);
        Json list = Json::array();
        c_.Mesh(list, model, "");
        if (!list.empty()) o["components"] = list;
        return o;
    }
    // Something in the way that another part draws: a box collider and nothing to see.
    Json Solid(const std::string& name, Vector3 position, Vector3 size) const {
        Json o = {{"name", name}};
        SetTransform(o, position);
        Json list = Json::array();
        c_.Box(list, Vector3::Zero(), size);
        c_.NavSource(list, false);
        if (!list.empty()) o["components"] = list;
        return o;
    }
    Json Box(const std::string& name, const std::string& material, Vector3 position, Vector3 size,
             Body body = Body::Visual, int decimals = 3) const {
        return Make(name, kNames.box, material, position, size, body, decimals);
    }
    Json Cylinder(const std::string& name, const std::string& material, Vector3 base, float diameter,
                  float height, Body body = Body::Visual) const {
        return Make(name, kNames.cylinder, material, {base.x, base.y + height * 0.5f, base.z},
                    {diameter, height * 0.5f, diameter}, body);
    }
    Json Sphere(const std::string& name, const std::string& material, Vector3 center, Vector3 size) const {
        return Make(name, kNames.sphere, material, center, size, Body::Visual);
    }

private:
    const Components& c_;
};

Json Root(const std::string& name, const std::string& tag) {
    Json o = {{"name", name}};
    if (!tag.empty()) o["tag"] = tag;
    return o;
}

void SetComponents(Json& o, Json list) {
    if (!list.empty()) o["components"] = std::move(list);
}

// A unit box drawn with a material and solid, sized by its placement's scale.
Json Slab(const Components& c, const std::string& name, const std::string& tag, const std::string& material,
          Body body) {
    Json o = Root(name, tag);
    Json list = Json::array();
    c.Mesh(list, kNames.box, MaterialPath(material));
    if (body != Body::Visual) {
        c.Box(list, Vector3::Zero(), Vector3::One());
        c.NavSource(list, body == Body::Floor);
    }
    SetComponents(o, list);
    return o;
}

// The root of a prop: one collider round it, which the navigation mesh keeps clear of.
void SetSolidRoot(const Components& c, Json& root, Vector3 center, Vector3 size) {
    Json list = Json::array();
    c.Box(list, center, size);
    c.NavSource(list, false);
    SetComponents(root, list);
}

Json RoadSegment(const Components& c, const TownOptions& o) {
    // Scaled to (road width, thickness, length): children are in that unit space.
    Json root = Slab(c, "Road Segment", "Stone", "asphalt", Body::Floor);
    Parts parts(c);
    float markY = 0.5f + o.markHeight * 0.5f / o.roadThickness;
    float markH = o.markHeight / o.roadThickness;
    Json children = Json::array();
    for (int k = 0; k < 8; ++k)
        children.push_back(parts.Box("Dash " + std::to_string(k + 1), "road-paint",
                                     {0, markY, -0.35f + 0.1f * static_cast<float>(k)},
                                     {0.15f / o.roadWidth, markH, 0.05f}, Body::Visual, 5));
    float edge = (o.roadWidth * 0.5f - 0.5f) / o.roadWidth;
    children.push_back(parts.Box("Edge Line Left", "road-paint", {-edge, markY, 0},
                                 {0.12f / o.roadWidth, markH, 1}, Body::Visual, 5));
    children.push_back(parts.Box("Edge Line Right", "road-paint", {edge, markY, 0},
                                 {0.12f / o.roadWidth, markH, 1}, Body::Visual, 5));
    root["children"] = children;
    return root;
}

Json Crosswalk(const Components& c, const TownOptions& o) {
    Json root = Root("Crosswalk", "");
    Parts parts(c);
    Json children = Json::array();
    for (int k = 0; k < 10; ++k)
        children.push_back(parts.Box("Stripe " + std::to_string(k + 1), "road-paint",
                                     {-4.95f + 1.1f * static_cast<float>(k), o.markHeight * 0.5f, 0},
                                     {0.5f, o.markHeight, 3}));
    root["children"] = children;
    return root;
}

Json ParkingRow(const Components& c, const TownOptions& o) {
    // Six van spots side by side; a parked van's nose points along +Z.
    Json root = Root("Parking Row", "");
    Parts parts(c);
    Json children = Json::array();
    float y = o.markHeight * 0.5f;
    for (int k = 0; k <= 6; ++k)
        children.push_back(parts.Box("Line " + std::to_string(k + 1), "road-paint",
                                     {-10.5f + 3.5f * static_cast<float>(k), y, 0},
                                     {0.12f, o.markHeight, 7}));
    children.push_back(parts.Box("Front Line", "road-paint", {0, y, 3.44f}, {21.12f, o.markHeight, 0.12f}));
    root["children"] = children;
    return root;
}

Json Building(const Components& c, const TownOptions& o, int floors) {
    // Scaled to (width, height, depth) from its base: children are in that unit space.
    float h = static_cast<float>(floors) * o.floorHeight + 0.6f;
    Json root = Root("Building", "Stone");
    SetSolidRoot(c, root, {0, 0.5f, 0}, Vector3::One());
    Parts parts(c);
    Json children = Json::array();
    children.push_back(parts.Box("Body", "building-1", {0, 0.5f, 0}, Vector3::One()));
    auto piece = [&](const std::string& name, const std::string& model, float y0, float y1) {
        children.push_back(parts.Model(name, "models/town/" + model + ".glb", {0, (y0 + y1) * 0.5f / h, 0},
                                       {1, (y1 - y0) / h, 1}));
    };
    piece("Shop Front", "shop-front", 0.3f, 3.0f);
    for (int f = 1; f < floors; ++f) {
        float base = static_cast<float>(f) * o.floorHeight;
        piece("Windows " + std::to_string(f + 1), "window-row", base + 1.0f, base + 2.4f);
    }
    piece("Roof", "roof-top", h - 0.3f, h + 0.1f);
    root["children"] = children;
    return root;
}

Json Bank(const Components& c) {
    // Front to +Z, origin on the ground at the middle of the plinth. Three 0.3 m steps up to the
    // portico, six columns, the hall behind.
    Json root = Root("Bank", "Stone");
    Parts p(c);
    Json ch = Json::array();
    ch.push_back(p.Box("Plinth", "bank-stone", {0, 0.45f, -1}, {34, 0.9f, 22}, Body::Floor));
    ch.push_back(p.Box("Step 1", "bank-stone", {0, 0.15f, 11.75f}, {20, 0.3f, 3.5f}, Body::Floor));
    ch.push_back(p.Box("Step 2", "bank-stone", {0, 0.3f, 11.25f}, {20, 0.6f, 2.5f}, Body::Floor));
    ch.push_back(p.Box("Step 3", "bank-stone", {0, 0.45f, 10.75f}, {20, 0.9f, 1.5f}, Body::Floor));
    ch.push_back(p.Box("Hall", "bank-stone", {0, 5.9f, -3}, {30, 10, 16}, Body::Blocker));
    // The columns are drawn by one model; each keeps its own collider.
    ch.push_back(p.Model("Colonnade", "models/town/bank-colonnade.glb", Vector3::Zero(), Vector3::One()));
    for (int k = 0; k < 6; ++k)
        ch.push_back(p.Solid("Column " + std::to_string(k + 1), {-12.5f + 5.0f * static_cast<float>(k), 5.15f, 8.5f},
                             {1.1f, 8.5f, 1.1f}));

    ch.push_back(p.Box("Entablature", "bank-stone", {0, 10.15f, 7}, {31, 1.5f, 6.5f}, Body::Blocker));
    ch.push_back(p.Box("Sign", "gold", {0, 10.15f, 10.3f}, {12, 1, 0.1f}));
    ch.push_back(p.Box("Cornice", "gold", {0, 10.6f, -3}, {30.4f, 0.4f, 16.4f}));
    ch.push_back(p.Box("Roof", "roof", {0, 11.15f, -3}, {30.6f, 0.5f, 16.6f}));
    ch.push_back(p.Box("Attic", "bank-stone", {0, 11.7f, 6.5f}, {24, 1.6f, 5}));
    ch.push_back(p.Box("Attic Top", "bank-column", {0, 13, 6.5f}, {14, 1, 4}));
    ch.push_back(p.Model("Vault Door", "models/town/bank-vault.glb", Vector3::Zero(), Vector3::One()));
    // The doors the staff use, beside the vault in the hall's front; they swing in, so nothing
    // stands on the portico when they open.
    Json doors = {{"template", "templates/props/bank-doors.json"}, {"name", "Doors"}};
    SetTransform(doors, {4, 0.9f, 5});
    ch.push_back(doors);
    int w = 0;
    for (float x : {-11.0f, -6.5f, 6.5f, 11.0f})
        ch.push_back(p.Box("Window " + std::to_string(++w), "glass", {x, 4, 5.05f}, {2.2f, 4.5f, 0.12f}));
    for (float side : {-15.05f, 15.05f})
        for (float z : {-8.0f, -3.0f, 2.0f})
            ch.push_back(p.Box("Window " + std::to_string(++w), "glass", {side, 4, z}, {0.12f, 4.5f, 2}));
    root["children"] = ch;
    return root;
}

Json StreetLight(const Components& c) {
    // The arm reaches over the road along +Z.
    Json root = Root("Street Light", "Metal");
    SetSolidRoot(c, root, {0, 3.6f, 0}, {0.3f, 7.2f, 0.3f});
    Parts p(c);
    Json ch = Json::array();
    ch.push_back(p.Model("Lamp Post", "models/town/street-light.glb", Vector3::Zero(), Vector3::One()));
    if (c.features().render) {
        // Dark by day (it costs nothing then); a level at dusk lights it by this name.
        Json light = {{"name", "Lamp Light"},
                      {"transform", {{"position", Vec({0, 6.6f, 1.7f})}, {"rotation", Vec({90, 0, 0})}}},
                      {"components",
                       Json::array({{{"type", "Light"},
                                     {"fields", {{"type", 2}, {"color", "#ffd08a"}, {"intensity", 0}, {"range", 16}}}}})}};
        ch.push_back(light);
    }
    root["children"] = ch;
    return root;
}

Json Bench(const Components& c) {
    // Seat along X, facing +Z.
    Json root = Root("Bench", "Wood");
    SetSolidRoot(c, root, {0, 0.45f, 0}, {1.8f, 0.9f, 0.6f});
    Parts p(c);
    Json ch = Json::array();
    ch.push_back(p.Model("Frame", "models/town/bench.glb", Vector3::Zero(), Vector3::One()));
    root["children"] = ch;
    return root;
}

Json Bin(const Components& c) {
    Json root = Root("Bin", "Metal");
    SetSolidRoot(c, root, {0, 0.45f, 0}, {0.5f, 0.9f, 0.5f});
    Parts p(c);
    root["children"] = Json::array({p.Model("Body", "models/town/bin.glb", Vector3::Zero(), Vector3::One())});
    return root;
}

Json Tree(const Components& c) {
    // Only the trunk is solid: shots and cameras pass through the leaves.
    Json root = Root("Tree", "Wood");
    SetSolidRoot(c, root, {0, 1.6f, 0}, {0.4f, 3.2f, 0.4f});
    Parts p(c);
    root["children"] =
        Json::array({p.Cylinder("Trunk", "bark", {0, 0, 0}, 0.35f, 3.2f),
                     p.Sphere("Canopy", "leaves", {0, 4.4f, 0}, {3.2f, 2.8f, 3.2f}),
                     p.Sphere("Canopy Top", "leaves-light", {0.3f, 5.6f, -0.2f}, {2.2f, 2, 2.2f})});
    return root;
}

Json Planter(const Components& c) {
    // Waist-high cover on the bank forecourt.
    Json root = Root("Planter", "Stone");
    SetSolidRoot(c, root, {0, 0.45f, 0}, {3, 0.9f, 1.2f});
    Parts p(c);
    root["children"] = Json::array({p.Model("Box", "models/town/planter.glb", Vector3::Zero(), Vector3::One())});
    return root;
}

Json Fountain(const Components& c) {
    Json root = Root("Fountain", "Stone");
    Json list = Json::array();
    c.Box(list, {0, 0.35f, 0}, {6.2f, 0.7f, 6.2f});
    c.Box(list, {0, 1.3f, 0}, {0.6f, 1.2f, 0.6f});
    c.NavSource(list, false);
    SetComponents(root, list);
    Parts p(c);
    root["children"] = Json::array({p.Cylinder("Basin", "concrete", {0, 0, 0}, 7, 0.7f),
                                    p.Cylinder("Water", "water", {0, 0.7f, 0}, 6.4f, 0.02f),
                                    p.Cylinder("Column", "concrete", {0, 0.7f, 0}, 0.6f, 1.2f),
                                    p.Cylinder("Bowl", "concrete", {0, 1.9f, 0}, 2.2f, 0.2f)});
    return root;
}

// A raised pond of 14 x 10 m inside a stone rim. The water is a surface without a collider (the boat
// floats on it by its own buoyancy, a player wades in); its rippled texture drifts. The boat's
// floater knows the water line: the pond's top stands 0.55 m up on the park's lawn.
Json Pond(const Components& c) {
    Json root = Root("Pond", "Stone");
    constexpr float kLength = 14, kWidth = 10, kRim = 0.4f, kHeight = 0.5f;
    const Vector3 rims[][2] = {{{0, kHeight * 0.5f, (kWidth - kRim) * 0.5f}, {kLength, kHeight, kRim}},
                               {{0, kHeight * 0.5f, -(kWidth - kRim) * 0.5f}, {kLength, kHeight, kRim}},
                               {{(kLength - kRim) * 0.5f, kHeight * 0.5f, 0}, {kRim, kHeight, kWidth - 2 * kRim}},
                               {{-(kLength - kRim) * 0.5f, kHeight * 0.5f, 0}, {kRim, kHeight, kWidth - 2 * kRim}}};
    Json list = Json::array();
    for (const auto& r : rims) c.Box(list, r[0], r[1]);
    c.NavSource(list, false);
    SetComponents(root, list);
    Parts p(c);
    Json children = Json::array();
    const char* names[] = {"Rim North", "Rim South", "Rim East", "Rim West"};
    for (int i = 0; i < 4; ++i) children.push_back(p.Box(names[i], "concrete", rims[i][0], rims[i][1]));
    Json water = Root("Water", "Water");
    SetTransform(water, {0, kHeight - 0.1f, 0}, 0, {kLength - 2 * kRim, 0.02f, kWidth - 2 * kRim}, 3);
    Json look = Json::array();
    c.Mesh(look, kNames.box, "templates/props/materials/pond-water.mat");
    if (c.features().render) look.push_back({{"type", "WaterMovement"}, {"fields", {{"scrollSpeed", 0.04}}}});
    SetComponents(water, look);
    children.push_back(water);
    // A rowing boat afloat (dropped a little above the water, it settles by its own buoyancy), and
    // the park keeper's quad bike parked on the lawn by the east rim.
    Json boat = {{"template", "templates/props/rowing-boat.json"}, {"name", "Rowing Boat"}};
    SetTransform(boat, {-2, kHeight - 0.2f, 0.5f}, 70);
    children.push_back(boat);
    Json quad = {{"template", "templates/props/quad-bike.json"}, {"name", "Quad Bike"}};
    SetTransform(quad, {kLength * 0.5f + 2.5f, 0, -1}, -30);
    children.push_back(quad);
    root["children"] = children;
    return root;
}

Json FlagPole(const Components& c) {
    Json root = Root("Flag Pole", "Metal");
    SetSolidRoot(c, root, {0, 4, 0}, {0.2f, 8, 0.2f});
    Parts p(c);
    root["children"] = Json::array({p.Cylinder("Pole", "metal", {0, 0, 0}, 0.12f, 8),
                                    p.Box("Flag", "flag", {0, 7.2f, 0.95f}, {0.03f, 1.2f, 1.8f})});
    return root;
}

Json Waypoint(const Components& c) {
    // A trigger across the lane the van drives through; raycasts (wheels, bullets) ignore it.
    Json root = Root("Van Waypoint", "VanWaypoint");
    root["layer"] = "Ignore Raycast";
    Json list = Json::array();
    c.Box(list, {0, 1.5f, 0}, {8, 3, 4}, true);
    SetComponents(root, list);
    return root;
}

std::string TemplateFile(const Placement& p) {
    switch (p.piece) {
    case Piece::Point:
        return "";
    case Piece::RoadSegment:
        return "road-segment.json";
    case Piece::Junction:
        return "junction.json";
    case Piece::Crosswalk:
        return "crosswalk.json";
    case Piece::Kerb:
        return "kerb.json";
    case Piece::Pavement:
        return "pavement.json";
    case Piece::Courtyard:
        return "courtyard.json";
    case Piece::Lawn:
        return "lawn.json";
    case Piece::Forecourt:
        return "forecourt.json";
    case Piece::Path:
        return "path.json";
    case Piece::ParkingSurface:
        return "parking-surface.json";
    case Piece::ParkingRow:
        return "parking-row.json";
    case Piece::Building:
        return "building-" + std::to_string(p.floors) + "f.json";
    case Piece::Bank:
        return "bank.json";
    case Piece::StreetLight:
        return "street-light.json";
    case Piece::Bench:
        return "bench.json";
    case Piece::Bin:
        return "bin.json";
    case Piece::Tree:
        return "tree.json";
    case Piece::Planter:
        return "planter.json";
    case Piece::Fountain:
        return "fountain.json";
    case Piece::Pond:
        return "pond.json";
    case Piece::FlagPole:
        return "flag-pole.json";
    case Piece::Waypoint:
        return "van-waypoint.json";
    case Piece::Ground:
        return "ground.json";
    case Piece::Barrier:
        return "barrier.json";
    }
    return "";
}

Json NodeJson(const Node& node, const Components& c) {
    Json o = Json::object();
    if (node.placement && node.placement->piece != Piece::Point)
        o["template"] = TemplatePath(TemplateFile(*node.placement));
    o["name"] = node.name;
    if (node.placement) {
        const Placement& p = *node.placement;
        SetTransform(o, p.position, p.yaw, p.scale, 2);
        if (p.piece == Piece::Building) {
            Json overrides = Json::object();
            c.MaterialOverride(overrides, "Body",
                               MaterialPath("building-" + std::to_string(p.palette % kPaletteSize + 1)));
            if (!overrides.empty()) o["overrides"] = overrides;
        }
    }
    if (!node.children.empty()) {
        Json children = Json::array();
        for (const Node& child : node.children)
            children.push_back(NodeJson(child, c));
        o["children"] = children;
    }
    return o;
}

Json XZ(Vector2 v) { return Json::array({Num(v.x), Num(v.y)}); }
Json XZ(Vector3 v) { return Json::array({Num(v.x), Num(v.z)}); }
Json Area(const Rect& r) {
    return {{"min", Json::array({Num(r.x), Num(r.y)})},
            {"max", Json::array({Num(r.x + r.width), Num(r.y + r.height)})}};
}

Json Layout(const TownPlan& plan) {
    const TownOptions& o = plan.options;
    Json doc = Json::object();
    doc["about"] = "Summary of the town template beside this file, for tools and tests. Metres; y up, z "
                   "north; points are [x, z] unless they have three numbers.";
    // A template file for the content checks: it places an empty editor-only marker.
    doc["object"] = {{"name", "Town Layout"}, {"tag", "EditorOnly"}};
    doc["seed"] = o.seed;
    doc["sizes"] = {{"roadWidth", Num(o.roadWidth)},
                    {"laneOffset", Num(o.laneOffset)},
                    {"pavementWidth", Num(o.pavementWidth)},
                    {"kerbWidth", Num(o.kerbWidth)},
                    {"kerbTop", Num(o.kerbTop)},
                    {"groundTop", Num(o.groundTop)},
                    {"floorHeight", Num(o.floorHeight)}};
    doc["bounds"] = Area(plan.bounds);
    Json roads = Json::array();
    for (const auto& r : plan.roads)
        roads.push_back(
            {{"name", r.name}, {"from", XZ(r.from)}, {"to", XZ(r.to)}, {"width", Num(o.roadWidth)}});
    doc["roads"] = roads;
    Json junctions = Json::array();
    for (const auto& j : plan.junctions)
        junctions.push_back({{"name", j.name}, {"at", XZ(j.position)}});
    doc["junctions"] = junctions;
    Json route = Json::array();
    for (const auto& p : plan.route)
        route.push_back({{"name", p.name}, {"position", Vec(p.position)}, {"yaw", Num(p.yaw)}});
    doc["route"] = route;
    Json spawns = Json::array();
    for (const auto& p : plan.spawns)
        spawns.push_back({{"name", p.name}, {"position", Vec(p.position)}, {"yaw", Num(p.yaw)}});
    doc["spawns"] = spawns;
    Json spots = Json::array();
    for (const auto& s : plan.parkingSpots)
        spots.push_back({{"name", s.name},
                         {"center", Vec(s.center)},
                         {"yaw", Num(s.yaw)},
                         {"size", Json::array({Num(s.size.x), Num(s.size.y)})}});
    doc["parkingSpots"] = spots;
    Json blocks = Json::array();
    for (const auto& b : plan.blocks) {
        Json e = {{"name", b.name}, {"kind", BlockKindName(b.kind)}};
        e.update(Area(b.area));
        blocks.push_back(e);
    }
    doc["blocks"] = blocks;
    Json buildings = Json::array();
    for (const auto& b : plan.buildings) {
        Json e = {{"name", b.name}};
        e.update(Area(b.area));
        e["height"] = Num(b.height);
        buildings.push_back(e);
    }
    doc["buildings"] = buildings;
    Json surfaces = Json::array();
    for (const auto& s : plan.surfaces) {
        Json e = {{"kind", SurfaceKindName(s.kind)}};
        e.update(Area(s.area));
        e["top"] = Num(s.top);
        surfaces.push_back(e);
    }
    doc["surfaces"] = surfaces;
    return doc;
}

std::string Readme(const TownPlan& plan, const Features& features) {
    std::string out;
    out += "# Town\n\n";
    out +=
        "The gameplay town, made by `tools/towngen` with seed " + std::to_string(plan.options.seed) + ":\n\n";
    out += "    " + CommandFor(plan.options, features) + "\n\n";
    out += "Do not edit these files by hand: change the generator and run it again (the tests fail when the\n"
           "committed files differ from what it makes).\n\n";
    out += "- `town.json`: the whole town as one template (root \"Town\"): Roads, Blocks, Bank, ParkingLot,\n"
           "  StreetLights, VanRoute (\"Waypoint 1\"..\"Waypoint " +
           std::to_string(plan.route.size()) +
           "\", tag \"VanWaypoint\", a closed loop in driving order),\n"
           "  Spawns (named empty points) and Ground.\n";
    out += "- `town-layout.json`: a summary for tools, tests and the driving autopilot: road centre lines,\n"
           "  junctions, the route, spawn points, parking spots, blocks, building footprints and every\n"
           "  surface one can stand on. It is also a (trivial) template so the content checks accept it.\n";
    out += "- the other `*.json` files: the pieces the town places; `materials/*.mat`: their colours. Buildings\n"
           "  dress their bodies with three vertex-coloured models from `tools/modelgen`, shared by every\n"
           "  building (one draw each for the town): `models/town/shop-front.glb` (doors, shop windows, awnings\n"
           "  and glowing signs), `window-row.glb` (one floor's windows, sills and lintels) and `roof-top.glb`\n"
           "  (parapet and air-conditioning boxes). Street furniture (`bench`, `bin`, `planter`, `street-light`)\n"
           "  and the bank's `bank-colonnade` and `bank-vault` are models too, one instanced draw per kind;\n"
           "  their colliders stay boxes. Street lights carry a dark \"Lamp Light\" that a dusk level lights.\n"
           "  The park's pond places two props of `templates/props`: a rowing boat afloat (its `TankFloater`\n"
           "  set to the pond's water line) and a parked quad bike. The bank places `templates/props/bank-doors.json`\n"
           "  beside its vault door: a pair of leaves that swing in for characters (`DoorController`).\n\n";
    out +=
        "Metres; y up, z north (forward), x east. Roads are 12 m wide with their top at y = 0 and two lanes\n"
        "(traffic keeps right); pavements are 3 m wide, kerbs included, with their top at y = 0.15.\n"
        "Route waypoints stand in the right-hand lane on the road surface; their triggers (8 x 3 x 4 m, "
        "layer\n"
        "\"Ignore Raycast\") span the lane. A spawn's rotation is the way to face: for \"Parking Spot\" "
        "points,\n"
        "the way a van faces once parked nose-in (a parking check that adds 90 degrees to the van's yaw\n"
        "wants the spot object turned 90 degrees further).\n";
    if (!features.render || !features.physics || !features.nav) {
        out += "\nLeft out of this output (the generator's `--with-AREA` flags put them back):";
        if (!features.render) out += " renderers (`--with-render`)";
        if (!features.physics) out += " colliders (`--with-physics`)";
        if (!features.nav) out += " navigation sources (`--with-nav`)";
        out += ".\n";
    }
    return out;
}

} // namespace

std::string CommandFor(const TownOptions& options, const Features& features) {
    std::string cmd = "towngen --seed " + std::to_string(options.seed);
    Features defaults;
    if (features.render != defaults.render) cmd += features.render ? " --with-render" : " --without-render";
    if (features.physics != defaults.physics)
        cmd += features.physics ? " --with-physics" : " --without-physics";
    if (features.nav != defaults.nav) cmd += features.nav ? " --with-nav" : " --without-nav";
    return cmd + " content/" + std::string(kTownFolder);
}

FileSet RenderTown(const TownPlan& plan, const Features& features) {
    Components c(features);
    const TownOptions& o = plan.options;
    FileSet files;
    auto add = [&](const std::string& file, const Json& object) {
        files[file] = JsonText(Json{{"object", object}});
    };
    add("town.json", NodeJson(plan.root, c));
    files["town-layout.json"] = JsonText(Layout(plan), true);
    files["README.md"] = Readme(plan, features);

    add("road-segment.json", RoadSegment(c, o));
    add("junction.json", Slab(c, "Junction", "Stone", "asphalt", Body::Floor));
    add("crosswalk.json", Crosswalk(c, o));
    add("kerb.json", Slab(c, "Kerb", "Stone", "kerb", Body::Floor));
    add("pavement.json", Slab(c, "Pavement", "Stone", "pavement", Body::Floor));
    add("courtyard.json", Slab(c, "Courtyard", "Stone", "courtyard", Body::Floor));
    add("lawn.json", Slab(c, "Lawn", "Dirt", "grass", Body::Floor));
    add("forecourt.json", Slab(c, "Forecourt", "Stone", "forecourt", Body::Floor));
    add("path.json", Slab(c, "Path", "Stone", "path", Body::Visual));
    add("parking-surface.json", Slab(c, "Parking Surface", "Stone", "parking-asphalt", Body::Floor));
    add("parking-row.json", ParkingRow(c, o));
    for (int f = o.minFloors; f <= o.maxFloors; ++f)
        add("building-" + std::to_string(f) + "f.json", Building(c, o, f));
    add("bank.json", Bank(c));
    add("street-light.json", StreetLight(c));
    add("bench.json", Bench(c));
    add("bin.json", Bin(c));
    add("tree.json", Tree(c));
    add("planter.json", Planter(c));
    add("fountain.json", Fountain(c));
    add("pond.json", Pond(c));
    add("flag-pole.json", FlagPole(c));
    add("van-waypoint.json", Waypoint(c));
    add("ground.json", Slab(c, "Ground", "Dirt", "grass", Body::Floor));
    add("barrier.json", Slab(c, "Barrier", "Stone", "concrete", Body::Blocker));

    if (features.render)
        for (const MaterialDef& m : kMaterials) {
            Json mat = {{"color", m.color}};
            if (m.emission) mat["emission"] = m.emission;
            files["materials/" + std::string(m.name) + ".mat"] = mat.dump() + "\n";
        }
    return files;
}

bool WriteFiles(const FileSet& files, const std::filesystem::path& folder, std::string& error) {
    for (const auto& [name, text] : files) {
        std::filesystem::path path = folder / name;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            error = path.parent_path().string() + ": " + ec.message();
            return false;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            error = path.string() + ": cannot write";
            return false;
        }
    }
    return true;
}

} // namespace towngen
