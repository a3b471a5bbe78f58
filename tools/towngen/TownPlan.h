#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace towngen {

using engine::Rect;
using engine::Vector2;
using engine::Vector3;

// The sizes the town is laid out with, in metres. Y is up, Z forward (north), X right (east).
struct TownOptions {
    uint64_t seed = 1606;
    int blocksX = 5, blocksZ = 5;
    int blockMin = 60, blockMax = 80; // block sizes kerb to kerb, even numbers
    float roadWidth = 12;
    float laneOffset = 3; // lane centre from the road's centre line; traffic keeps right
    float roadThickness = 0.3f;
    float pavementWidth = 3; // kerb included
    float kerbWidth = 0.3f;
    float kerbTop = 0.15f;    // low enough for a van to mount slowly
    float slabBottom = -0.1f; // pavements reach below the grass so no gap shows
    float groundTop = -0.05f; // grass sits a little under the road, so the two never fight
    float groundMargin = 60;  // grass beyond the outer pavement
    float markHeight = 0.02f; // painted lines stand this far above what they are painted on
    float floorHeight = 3.5f;
    int minFloors = 2, maxFloors = 12;
    float setback = 0.5f; // building line inside the pavement
    float alley = 4;      // between plots of a block
    float lightSpacing = 24;
    float propSpacing = 14;
};

// What a placed object is; each kind is one template file (or an empty point).
enum class Piece {
    Point, // an empty named point (spawns)
    RoadSegment,
    Junction,
    Crosswalk,
    Kerb,
    Pavement,
    Courtyard,
    Lawn,
    Forecourt,
    Path,
    ParkingSurface,
    ParkingRow,
    Building,
    Bank,
    StreetLight,
    Bench,
    Bin,
    Tree,
    Planter,
    Fountain,
    Pond,
    FlagPole,
    Waypoint,
    Ground,
    Barrier,
};

// One template placed in the town. Slabs are sized by scale (the template is a unit box); other
// pieces have their own size and use yaw only.
struct Placement {
    Piece piece = Piece::Point;
    Vector3 position;
    float yaw = 0; // degrees about +Y; 0 faces +Z, 90 faces +X
    Vector3 scale{1, 1, 1};
    int floors = 0;  // buildings: which storey template
    int palette = 0; // buildings: which facade colour
};

// The town as a hierarchy: a node is a placement, or a plain group at the origin when it has none.
struct Node {
    std::string name;
    std::optional<Placement> placement;
    std::vector<Node> children;

    Node& Add(std::string childName, Placement p) {
        children.push_back(Node{std::move(childName), p, {}});
        return children.back();
    }
    Node& Group(std::string childName) {
        children.push_back(Node{std::move(childName), std::nullopt, {}});
        return children.back();
    }
};

enum class SurfaceKind { Road, Pavement, Lot, Parking };
const char* SurfaceKindName(SurfaceKind kind);

enum class BlockKind { Buildings, Bank, Park, Parking };
const char* BlockKindName(BlockKind kind);

// Ground one can stand or drive on: its area seen from above and the height of its top.
struct Surface {
    SurfaceKind kind;
    Rect area; // x, y of the rectangle are world x, z
    float top = 0;
};

struct RoadLine {
    std::string name;
    Vector2 from, to; // centre line, world x, z, from one end junction to the other
};

struct NamedPoint {
    std::string name;
    Vector3 position;
    float yaw = 0;
};

struct Block {
    std::string name;
    Rect area;
    BlockKind kind = BlockKind::Buildings;
};

struct Footprint {
    std::string name;
    Rect area;
    float height = 0;
};

struct ParkingSpot {
    std::string name;
    Vector3 center;
    float yaw = 0; // the way a van faces once parked nose-in
    Vector2 size;  // across, deep
};

// Everything the generator decided: the hierarchy to write and a summary of it for tools and tests.
struct TownPlan {
    TownOptions options;
    Node root;
    std::vector<float> avenueX; // north-south road centre lines, west to east
    std::vector<float> streetZ; // east-west road centre lines, south to north
    std::vector<RoadLine> roads;
    std::vector<NamedPoint> junctions;
    std::vector<Block> blocks;
    std::vector<Footprint> buildings;
    std::vector<Surface> surfaces;
    std::vector<NamedPoint> route;  // the van's closed loop, in driving order
    std::vector<NamedPoint> spawns; // in the order of the Spawns group
    std::vector<ParkingSpot> parkingSpots;
    Rect bounds; // the ground
};

// Lays out the whole town from the options' seed. The same options always give the same plan.
TownPlan PlanTown(const TownOptions& options);

// Helpers shared with the writer.
Rect RectFromMinMax(float x0, float z0, float x1, float z1);

} // namespace towngen
