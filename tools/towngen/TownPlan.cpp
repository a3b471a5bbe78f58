/*
 * Plans the whole town from the options and the seed, as a tree of placed pieces plus plain lists
 * such as surfaces, buildings, route and spawns. Planner lays out the grid lines first, then the
 * spawns, so that pavement props can avoid them, and then roads, blocks, route and ground. X runs
 * east and Z north, the town is centred on the origin, and road tops lie at height 0. Random draws
 * come from streams keyed by purpose and mostly by place, so the order of draws within a stream
 * decides the result.
 */
#include "TownPlan.h"

#include "Rng.h"

#include <algorithm>
#include <cmath>

namespace towngen {

const char* SurfaceKindName(SurfaceKind kind) {
    switch (kind) {
    case SurfaceKind::Road:
        return "road";
    case SurfaceKind::Pavement:
        return "pavement";
    case SurfaceKind::Lot:
        return "lot";
    case SurfaceKind::Parking:
        return "parking";
    }
    return "?";
}

const char* BlockKindName(BlockKind kind) {
    switch (kind) {
    case BlockKind::Buildings:
        return "buildings";
    case BlockKind::Bank:
        return "bank";
    case BlockKind::Park:
        return "park";
    case BlockKind::Parking:
        return "parking";
    }
    return "?";
}

// The corners must come in order, since nothing swaps them: (2, 3) to (10, 7) gives a rectangle at
// 2, 3 of size 8 by 4, while reversed corners give a negative size.
Rect RectFromMinMax(float x0, float z0, float x1, float z1) { return Rect(x0, z0, x1 - x0, z1 - z0); }

namespace {

// The bank template's ground plan around its origin: the plinth and its front steps.
constexpr float kBankHalfWidth = 17;
// Offsets along Z from the bank's origin, so the back is negative. The building takes 25.5 m from
// back to front, and its front faces north.
constexpr float kBankBack = -12;
constexpr float kBankFront = 13.5f;
constexpr float kBankHeight = 14.1f;
constexpr float kForecourtDepth = 14;
// A parking row template: six van spots side by side.
constexpr int kSpotsPerRow = 6;
constexpr float kSpotWidth = 3.5f;
constexpr float kSpotDepth = 7;
// Used for the central aisle as well as for the lanes between rows.
constexpr float kAisle = 8;
constexpr float kEntranceWidth = 12;

std::string Letter(int i) { return std::string(1, static_cast<char>('A' + i)); }

// Rect is flat, so its y and height stand for the world's Z here.
float MinX(const Rect& r) { return r.x; }
float MinZ(const Rect& r) { return r.y; }
float MaxX(const Rect& r) { return r.x + r.width; }
float MaxZ(const Rect& r) { return r.y + r.height; }
Vector2 Center(const Rect& r) { return r.center(); }

// The position is the slab's middle and the scale its full size: a slab from -0.2 to 0 sits at y =
// -0.1 and is 0.2 high.
Placement Slab(Piece piece, const Rect& r, float bottom, float top) {
    Placement p;
    p.piece = piece;
    p.position = {r.x + r.width * 0.5f, (bottom + top) * 0.5f, r.y + r.height * 0.5f};
    p.scale = {r.width, top - bottom, r.height};
    return p;
}

Placement At(Piece piece, float x, float y, float z, float yaw = 0) {
    Placement p;
    p.piece = piece;
    p.position = {x, y, z};
    p.yaw = yaw;
    return p;
}

// n evenly spaced values from a to b, about `spacing` apart (one in the middle when the span is short).
std::vector<float> Spaced(float a, float b, float spacing) {
    // An empty span gives no values, so the callers' loops place nothing on a stretch too short
    // for its margins.
    if (b <= a) return {};
    // The gap never falls below the spacing: 0 to 50 at 20 gives 0, 25 and 50, and 0 to 15 gives
    // just 7.5. With two or more values both ends are included.
    int n = static_cast<int>(std::floor((b - a) / spacing)) + 1;
    if (n < 2) return {(a + b) * 0.5f};
    std::vector<float> out;
    for (int k = 0; k < n; ++k)
        out.push_back(a + (b - a) * static_cast<float>(k) / static_cast<float>(n - 1));
    return out;
}

// Holds the plan while the steps fill it. Roads, buildings, waypoints and spawns go into the node
// tree and into a plain list as well, so a change to one has to reach the other.
class Planner {
public:
    explicit Planner(const TownOptions& o) : o_(o) { plan_.options = o; }

    // Meant to run once for each Planner, because the finished plan is moved out at the end.
    TownPlan Run() {
        // Everything below reads avenueX and streetZ, so the grid comes first.
        LayOutGrid();
        plan_.root.name = "Town";
        // The groups are held by reference while they fill, so their vector must not move.
        plan_.root.children.reserve(8);
        // There are eight groups, as many as were reserved; one more needs a larger reservation,
        // or the references taken earlier may dangle.
        Node& roads = plan_.root.Group("Roads");
        Node& blocks = plan_.root.Group("Blocks");
        Node& bank = plan_.root.Group("Bank");
        Node& parking = plan_.root.Group("ParkingLot");
        Node& lights = plan_.root.Group("StreetLights");
        Node& route = plan_.root.Group("VanRoute");
        Node& spawns = plan_.root.Group("Spawns");
        Node& ground = plan_.root.Group("Ground");
        // Spawns come first so the props can keep clear of them.
        PlanSpawns();
        AddRoads(roads);
        AddVerges(roads, lights);
        for (int j = 0; j < o_.blocksZ; ++j)
            for (int i = 0; i < o_.blocksX; ++i)
                AddBlock(blocks, bank, parking, lights, i, j);
        AddRoute(route);
        // The spawns were planned first but become nodes only here, as points with the same name,
        // position and yaw.
        for (const auto& s : plan_.spawns)
            spawns.Add(s.name, At(Piece::Point, s.position.x, s.position.y, s.position.z, s.yaw));
        AddGround(ground);
        return std::move(plan_);
    }

private:
    float HalfRoad() const { return o_.roadWidth * 0.5f; }

    // Fills avenueX and streetZ with the centre lines of the roads, one more in each direction
    // than there are blocks.
    void LayOutGrid() {
        auto sizes = [&](const char* purpose, int count) {
            std::vector<float> out;
            for (int i = 0; i < count; ++i) {
                // Each index has its own stream, so a larger grid keeps the sizes already drawn
                // for the lower indices.
                Rng r(o_.seed, purpose, i);
                // Sizes go up from blockMin in steps of 2: with limits of 60 and 80, a draw of 0
                // to 10 gives 60, 62 and so on up to 80.
                out.push_back(
                    static_cast<float>(o_.blockMin + 2 * r.Range(0, (o_.blockMax - o_.blockMin) / 2)));
            }
            return out;
        };
        auto lines = [&](const std::vector<float>& size) {
            // Each line lies one block and one road width beyond the last. Blocks of 60 and 70
            // with 10 m roads give 0, 70 and 150, which the shift of -75 turns into -75, -5 and
            // 75. FloorsFor relies on this centring.
            std::vector<float> at{0};
            for (float s : size)
                at.push_back(at.back() + s + o_.roadWidth);
            float shift = -(at.front() + at.back()) * 0.5f;
            for (float& a : at)
                a += shift;
            return at;
        };
        plan_.avenueX = lines(sizes("block-width", o_.blocksX));
        plan_.streetZ = lines(sizes("block-depth", o_.blocksZ));
    }

    // The ground between the four surrounding roads, kerb and pavement included. i and j must name
    // an existing block, as the lines at i + 1 and j + 1 are read too.
    Rect BlockArea(int i, int j) const {
        float hw = HalfRoad();
        return RectFromMinMax(plan_.avenueX[i] + hw, plan_.streetZ[j] + hw, plan_.avenueX[i + 1] - hw,
                              plan_.streetZ[j + 1] - hw);
    }

    // Places the special blocks relative to the middle one: in a five by five town the park is at
    // (2, 2), the bank north of it at (2, 3) and the parking at (3, 1). PlanSpawns repeats these
    // offsets and has to follow any change.
    BlockKind KindOf(int i, int j) const {
        int cx = o_.blocksX / 2, cz = o_.blocksZ / 2;
        if (i == cx && j == cz) return BlockKind::Park;
        if (i == cx && j == cz + 1) return BlockKind::Bank;
        if (i == cx + 1 && j == cz - 1) return BlockKind::Parking;
        return BlockKind::Buildings;
    }

    void AddSurface(SurfaceKind kind, const Rect& r, float top) { plan_.surfaces.push_back({kind, r, top}); }

    // Measures on the ground only and ignores height. AddPavementProps asks this before it places
    // anything.
    bool NearReserved(float x, float z, float radius) const {
        for (const auto& p : reserved_)
            if (Vector2::Distance(p, {x, z}) < radius) return true;
        return false;
    }

    // ---- Roads ------------------------------------------------------------------------------------

    void AddRoads(Node& roads) {
        const auto& ax = plan_.avenueX;
        const auto& sz = plan_.streetZ;
        float hw = HalfRoad();
        // One entry for each whole road, from the centre of its first junction to the centre of
        // its last; the pieces laid below are shorter.
        for (size_t j = 0; j < sz.size(); ++j)
            plan_.roads.push_back(
                {"Street " + std::to_string(j + 1), {ax.front(), sz[j]}, {ax.back(), sz[j]}});
        for (size_t i = 0; i < ax.size(); ++i)
            plan_.roads.push_back(
                {"Avenue " + Letter(static_cast<int>(i)), {ax[i], sz.front()}, {ax[i], sz.back()}});

        auto segment = [&](const std::string& name, const Rect& r, bool alongX) {
            Placement p = Slab(Piece::RoadSegment, r, -o_.roadThickness, 0);
            // The segment template runs along its own Z; streets turn it to run along X.
            p.yaw = alongX ? 90.0f : 0.0f;
            // Replaces Slab's scale, which follows the world's axes: a street piece 60 long and 10
            // wide needs 10 across and 60 along its own Z before the turn.
            p.scale = {o_.roadWidth, o_.roadThickness, alongX ? r.width : r.height};
            roads.Add(name, p);
            AddSurface(SurfaceKind::Road, r, 0);
        };
        // The pieces stop half a road width short of each crossing road's centre line. That leaves
        // the junction squares free for the slabs laid afterwards, so road surfaces don't overlap.
        for (size_t j = 0; j < sz.size(); ++j)
            for (size_t i = 0; i + 1 < ax.size(); ++i)
                segment("Street " + std::to_string(j + 1) + " (" + Letter(static_cast<int>(i)) + "-" +
                            Letter(static_cast<int>(i + 1)) + ")",
                        RectFromMinMax(ax[i] + hw, sz[j] - hw, ax[i + 1] - hw, sz[j] + hw), true);
        for (size_t i = 0; i < ax.size(); ++i)
            for (size_t j = 0; j + 1 < sz.size(); ++j)
                segment("Avenue " + Letter(static_cast<int>(i)) + " (" + std::to_string(j + 1) + "-" +
                            std::to_string(j + 2) + ")",
                        RectFromMinMax(ax[i] - hw, sz[j] + hw, ax[i] + hw, sz[j + 1] - hw), false);

        for (size_t j = 0; j < sz.size(); ++j)
            for (size_t i = 0; i < ax.size(); ++i) {
                // Avenue letter and street number, so the town's south-west junction is A1.
                std::string id = Letter(static_cast<int>(i)) + std::to_string(j + 1);
                Rect r = RectFromMinMax(ax[i] - hw, sz[j] - hw, ax[i] + hw, sz[j] + hw);
                roads.Add("Junction " + id, Slab(Piece::Junction, r, -o_.roadThickness, 0));
                AddSurface(SurfaceKind::Road, r, 0);
                plan_.junctions.push_back({"Junction " + id, {ax[i], 0, sz[j]}, 0});
            }

        // Zebra crossings on every arm of every junction, just outside the junction square.
        float off = hw + 2;
        for (size_t j = 0; j < sz.size(); ++j)
            for (size_t i = 0; i < ax.size(); ++i) {
                std::string id = Letter(static_cast<int>(i)) + std::to_string(j + 1);
                float x = ax[i], z = sz[j];
                // These tests leave out the arms that would point out of town: a corner junction
                // gets two crossings and an inner one four.
                if (j + 1 < sz.size())
                    roads.Add("Crosswalk " + id + " North", At(Piece::Crosswalk, x, 0, z + off, 0));
                if (i + 1 < ax.size())
                    roads.Add("Crosswalk " + id + " East", At(Piece::Crosswalk, x + off, 0, z, 90));
                if (j > 0) roads.Add("Crosswalk " + id + " South", At(Piece::Crosswalk, x, 0, z - off, 0));
                if (i > 0) roads.Add("Crosswalk " + id + " West", At(Piece::Crosswalk, x - off, 0, z, 90));
            }
    }

    // Kerbs and paving alike are recorded as Pavement, and both reach from slabBottom up to
    // kerbTop.
    void AddPavement(Node& parent, const std::string& name, Piece piece, const Rect& r) {
        parent.Add(name, Slab(piece, r, o_.slabBottom, o_.kerbTop));
        AddSurface(SurfaceKind::Pavement, r, o_.kerbTop);
    }

    // The number comes from how many lights the group already holds, so it runs on from the outer
    // pavement through the blocks. The group must hold nothing but lights.
    void AddLight(Node& lights, float x, float z, float yaw) {
        lights.Add("Street Light " + std::to_string(lights.children.size() + 1),
                   At(Piece::StreetLight, x, o_.kerbTop, z, yaw));
    }

    // The pavement on the far side of the outer ring roads.
    void AddVerges(Node& roads, Node& lights) {
        const auto& ax = plan_.avenueX;
        const auto& sz = plan_.streetZ;
        // pavementWidth includes the kerb: the kerb takes the first kw from the road's edge, and
        // the paving the rest up to pw.
        float hw = HalfRoad(), kw = o_.kerbWidth, pw = o_.pavementWidth;
        float X0 = ax.front() - hw, X1 = ax.back() + hw, Z0 = sz.front() - hw, Z1 = sz.back() + hw;
        Node& verges = roads.Group("Outer Pavement");
        // The south and north strips run through the corners and the west and east ones fit
        // between them, so each corner is covered once.
        AddPavement(verges, "Kerb South", Piece::Kerb, RectFromMinMax(X0 - kw, Z0 - kw, X1 + kw, Z0));
        AddPavement(verges, "Pavement South", Piece::Pavement,
                    RectFromMinMax(X0 - pw, Z0 - pw, X1 + pw, Z0 - kw));
        AddPavement(verges, "Kerb North", Piece::Kerb, RectFromMinMax(X0 - kw, Z1, X1 + kw, Z1 + kw));
        AddPavement(verges, "Pavement North", Piece::Pavement,
                    RectFromMinMax(X0 - pw, Z1 + kw, X1 + pw, Z1 + pw));
        AddPavement(verges, "Kerb West", Piece::Kerb, RectFromMinMax(X0 - kw, Z0, X0, Z1));
        AddPavement(verges, "Pavement West", Piece::Pavement,
                    RectFromMinMax(X0 - pw, Z0 - kw, X0 - kw, Z1 + kw));
        AddPavement(verges, "Kerb East", Piece::Kerb, RectFromMinMax(X1, Z0, X1 + kw, Z1));
        AddPavement(verges, "Pavement East", Piece::Pavement,
                    RectFromMinMax(X1 + kw, Z0 - kw, X1 + pw, Z1 + kw));

        // Blocks light the roads south and west of them; the outer pavement lights the last two.
        for (size_t i = 0; i + 1 < ax.size(); ++i)
            for (float x : Spaced(ax[i] + hw + 5, ax[i + 1] - hw - 5, o_.lightSpacing))
                AddLight(lights, x, Z1 + 0.6f, 180);
        // Lights keep 5 m away from the block corners. They turn 180 along streets and 270 along
        // avenues, as in AddLights, because in both places they stand north or east of their road.
        for (size_t j = 0; j + 1 < sz.size(); ++j)
            for (float z : Spaced(sz[j] + hw + 5, sz[j + 1] - hw - 5, o_.lightSpacing))
                AddLight(lights, X1 + 0.6f, z, 270);
    }

    // ---- Blocks -----------------------------------------------------------------------------------

    // Kerbs and pavement round the block; `gap` (if wide) leaves the south side open for a drive.
    void AddFrame(Node& block, const Rect& a, float gap0 = 0, float gap1 = 0) {
        float x0 = MinX(a), z0 = MinZ(a), x1 = MaxX(a), z1 = MaxZ(a);
        float kw = o_.kerbWidth, pw = o_.pavementWidth;
        // The gap is given as world X positions, where the south strips end and start again. Equal
        // values, as by default, mean an unbroken south side.
        if (gap1 > gap0) {
            AddPavement(block, "Kerb South West", Piece::Kerb, RectFromMinMax(x0, z0, gap0, z0 + kw));
            AddPavement(block, "Kerb South East", Piece::Kerb, RectFromMinMax(gap1, z0, x1, z0 + kw));
            AddPavement(block, "Pavement South West", Piece::Pavement,
                        RectFromMinMax(x0 + kw, z0 + kw, gap0, z0 + pw));
            AddPavement(block, "Pavement South East", Piece::Pavement,
                        RectFromMinMax(gap1, z0 + kw, x1 - kw, z0 + pw));
        } else {
            AddPavement(block, "Kerb South", Piece::Kerb, RectFromMinMax(x0, z0, x1, z0 + kw));
            AddPavement(block, "Pavement South", Piece::Pavement,
                        RectFromMinMax(x0 + kw, z0 + kw, x1 - kw, z0 + pw));
        }
        AddPavement(block, "Kerb North", Piece::Kerb, RectFromMinMax(x0, z1 - kw, x1, z1));
        AddPavement(block, "Pavement North", Piece::Pavement,
                    RectFromMinMax(x0 + kw, z1 - pw, x1 - kw, z1 - kw));
        // The west and east strips stop where the south and north ones begin, so the frame has no
        // overlaps and leaves exactly LotOf's rectangle open inside.
        AddPavement(block, "Kerb West", Piece::Kerb, RectFromMinMax(x0, z0 + kw, x0 + kw, z1 - kw));
        AddPavement(block, "Pavement West", Piece::Pavement,
                    RectFromMinMax(x0 + kw, z0 + pw, x0 + pw, z1 - pw));
        AddPavement(block, "Kerb East", Piece::Kerb, RectFromMinMax(x1 - kw, z0 + kw, x1, z1 - kw));
        AddPavement(block, "Pavement East", Piece::Pavement,
                    RectFromMinMax(x1 - pw, z0 + pw, x1 - kw, z1 - pw));
    }

    Rect LotOf(const Rect& a) const {
        float pw = o_.pavementWidth;
        return RectFromMinMax(MinX(a) + pw, MinZ(a) + pw, MaxX(a) - pw, MaxZ(a) - pw);
    }

    void AddLot(Node& block, Piece piece, const Rect& lot) {
        block.Add("Lot", Slab(piece, lot, o_.slabBottom, o_.kerbTop));
        AddSurface(SurfaceKind::Lot, lot, o_.kerbTop);
    }

    void AddLights(Node& lights, const Rect& a, float gap0, float gap1) {
        for (float x : Spaced(MinX(a) + 5, MaxX(a) - 5, o_.lightSpacing))
            if (!(x > gap0 - 2 && x < gap1 + 2)) AddLight(lights, x, MinZ(a) + 0.6f, 180);
        for (float z : Spaced(MinZ(a) + 5, MaxZ(a) - 5, o_.lightSpacing))
            AddLight(lights, MinX(a) + 0.6f, z, 270);
    }

    // Running numbers for names. A fresh set goes with each parent node, so names stay distinct
    // within it and start again at 1 in the next.
    struct Counters {
        int tree = 0, bench = 0, bin = 0, building = 0, planter = 0;
    };

    void AddTree(Node& parent, Counters& c, float x, float y, float z) {
        Placement p = At(Piece::Tree, x, y, z);
        // Keyed by where it stands, so a tree keeps its size when others come or go.
        Rng r(o_.seed, "tree", static_cast<int>(std::floor(x * 10)), static_cast<int>(std::floor(z * 10)));
        // Ten sizes from 0.8 to 1.25; a draw of 4 gives 1.
        float s = 0.8f + 0.05f * static_cast<float>(r.Range(0, 9));
        p.scale = {s, s, s};
        parent.Add("Tree " + std::to_string(++c.tree), p);
    }
    void AddBench(Node& parent, Counters& c, float x, float y, float z, float yaw) {
        parent.Add("Bench " + std::to_string(++c.bench), At(Piece::Bench, x, y, z, yaw));
    }
    void AddBin(Node& parent, Counters& c, float x, float y, float z) {
        parent.Add("Bin " + std::to_string(++c.bin), At(Piece::Bin, x, y, z));
    }

    // Trees, benches and bins along the north and east pavements, on the building side.
    void AddPavementProps(Node& block, Counters& c, const Rect& a, int i, int j) {
        float inset = 2.1f; // from the road edge; lights stand at 0.6
        Rng r(o_.seed, "pavement-props", i, j);
        // A reserved place is left empty before any draw is made, so moving a spawn can change
        // what stands at later places in the same block.
        auto one = [&](float x, float z, float yaw) {
            if (NearReserved(x, z, 3)) return;
            // 0 and 1 give a tree, 2 a bench and 3 a bin, so about half the places get trees. Only
            // benches use the yaw.
            int kind = r.Range(0, 3);
            if (kind <= 1)
                AddTree(block, c, x, o_.kerbTop, z);
            else if (kind == 2)
                AddBench(block, c, x, o_.kerbTop, z, yaw);
            else
                AddBin(block, c, x, o_.kerbTop, z);
        };
        for (float x : Spaced(MinX(a) + 7, MaxX(a) - 7, o_.propSpacing))
            one(x, MaxZ(a) - inset, 0);
        for (float z : Spaced(MinZ(a) + 7, MaxZ(a) - 7, o_.propSpacing))
            one(MaxX(a) - inset, z, 90);
    }

    // fp is the footprint in world coordinates. The base stands at kerbTop and the scale is the
    // building's full size: three floors of 3 m make it 9.6 m high.
    void AddBuilding(Node& block, Counters& c, const Rect& fp, int floors, int palette) {
        Placement p;
        p.piece = Piece::Building;
        Vector2 m = Center(fp);
        float h = static_cast<float>(floors) * o_.floorHeight + 0.6f;
        p.position = {m.x, o_.kerbTop, m.y};
        p.scale = {fp.width, h, fp.height};
        p.floors = floors;
        p.palette = palette;
        std::string name = "Building " + std::to_string(++c.building);
        block.Add(name, p);
        // The block's name goes in front because building numbers start again in each block.
        plan_.buildings.push_back({block.name + "/" + name, fp, o_.kerbTop + h + 0.1f});
    }

    // Taller towards the middle of the town, varied by the seed.
    int FloorsFor(const Rect& blockArea, Rng& r) const {
        Vector2 c = Center(blockArea);
        Vector2 half{(plan_.avenueX.back() - plan_.avenueX.front()) * 0.5f,
                     (plan_.streetZ.back() - plan_.streetZ.front()) * 0.5f};
        // Runs from 0 in the middle of the town to 1 at its corners.
        float d = engine::Mathf::Clamp01(c.Magnitude() / half.Magnitude());
        float base = engine::Mathf::Lerp(static_cast<float>(o_.maxFloors) - 1,
                                         static_cast<float>(o_.minFloors) + 1, d);
        // Adding 0.5 before the floor rounds to the nearest. With 2 to 8 floors, a block halfway
        // out has a base of 5 and gets 3 to 7; in the middle the base is 7, and the clamp cuts a
        // draw of 9.8 down to 8.
        int f = static_cast<int>(std::floor(base * r.Uniform(0.6f, 1.4f) + 0.5f));
        return std::clamp(f, o_.minFloors, o_.maxFloors);
    }

    // Frames and lights one block, then fills it by its kind. The block reference points into the
    // Blocks group, so it is used only until the next block is added.
    void AddBlock(Node& blocks, Node& bankGroup, Node& parkingGroup, Node& lights, int i, int j) {
        Rect a = BlockArea(i, j);
        BlockKind kind = KindOf(i, j);
        std::string name = "Block " + Letter(i) + std::to_string(j + 1);
        plan_.blocks.push_back({name, a, kind});
        Node& block = blocks.Group(name);
        Counters c;
        float gap0 = 0, gap1 = 0;
        if (kind == BlockKind::Parking) {
            // The drive sits in the middle of the south side: with its centre at x = 40 the gap
            // runs from 34 to 46. AddFrame leaves it open and AddParking paves the same stretch.
            float cx = Center(a).x;
            gap0 = cx - kEntranceWidth * 0.5f;
            gap1 = cx + kEntranceWidth * 0.5f;
        }
        AddFrame(block, a, gap0, gap1);
        AddLights(lights, a, gap0, gap1);
        Rect lot = LotOf(a);
        switch (kind) {
        case BlockKind::Buildings:
            AddLot(block, Piece::Courtyard, lot);
            AddBuildings(block, c, a, lot, i, j);
            break;
        case BlockKind::Bank:
            // There is no AddLot here because AddBank splits the lot into courtyard and forecourt
            // itself.
            AddBank(block, bankGroup, c, lot, i, j);
            break;
        case BlockKind::Park:
            AddLot(block, Piece::Lawn, lot);
            AddPark(block, c, lot, i, j);
            break;
        case BlockKind::Parking:
            AddParking(parkingGroup, a, lot, gap0, gap1);
            break;
        }
        // Shares the counters with the steps above, so its numbers carry on from the trees and
        // benches inside the block.
        AddPavementProps(block, c, a, i, j);
    }

    void AddBuildings(Node& block, Counters& c, const Rect& a, const Rect& lot, int i, int j) {
        Rng r(o_.seed, "buildings", i, j);
        float sb = o_.setback;
        Rect area = RectFromMinMax(MinX(lot) + sb, MinZ(lot) + sb, MaxX(lot) - sb, MaxZ(lot) - sb);
        int nx = r.Range(2, 3), nz = r.Range(2, 3);
        // The plots share what the alleys leave: 50 m with three plots and 4 m alleys gives 14 m
        // each, starting at 0, 18 and 36.
        float pw = (area.width - static_cast<float>(nx - 1) * o_.alley) / static_cast<float>(nx);
        float pd = (area.height - static_cast<float>(nz - 1) * o_.alley) / static_cast<float>(nz);
        for (int b = 0; b < nz; ++b)
            for (int k = 0; k < nx; ++k) {
                float x0 = MinX(area) + static_cast<float>(k) * (pw + o_.alley);
                float z0 = MinZ(area) + static_cast<float>(b) * (pd + o_.alley);
                float x1 = x0 + pw, z1 = z0 + pd;
                // False only for the middle plot of a three by three layout, which has no street
                // side.
                bool edge = k == 0 || k == nx - 1 || b == 0 || b == nz - 1;
                Vector2 m{(x0 + x1) * 0.5f, (z0 + z1) * 0.5f};
                if (!edge) {
                    // An inner courtyard, reached through the alleys.
                    AddTree(block, c, m.x - pw * 0.2f, o_.kerbTop, m.y);
                    AddTree(block, c, m.x + pw * 0.2f, o_.kerbTop, m.y);
                    AddBench(block, c, m.x, o_.kerbTop, m.y - pd * 0.25f, 0);
                    continue;
                }
                // About one outer plot in eight stays open. It makes no further draws, so what the
                // later plots get depends on this outcome.
                if (r.Chance(0.12f)) {
                    // A pocket square off the street.
                    AddTree(block, c, m.x, o_.kerbTop, m.y);
                    AddBench(block, c, m.x, o_.kerbTop, m.y - 3, 180);
                    continue;
                }
                // Street sides stay on the building line; sides facing the alleys step back a little.
                if (k > 0) x0 += 0.5f * static_cast<float>(r.Range(0, 6));
                // Each alley side steps back 0 to 3 m in steps of 0.5, so the middle one of three
                // plots can lose up to 6 m of its width.
                if (k < nx - 1) x1 -= 0.5f * static_cast<float>(r.Range(0, 6));
                if (b > 0) z0 += 0.5f * static_cast<float>(r.Range(0, 6));
                if (b < nz - 1) z1 -= 0.5f * static_cast<float>(r.Range(0, 6));
                // One draw a statement: the order of a call's arguments is up to the compiler.
                int floors = FloorsFor(a, r);
                int palette = r.Range(0, 7);
                AddBuilding(block, c, RectFromMinMax(x0, z0, x1, z1), floors, palette);
            }
    }

    void AddBank(Node& block, Node& bankGroup, Counters& c, const Rect& lot, int i, int j) {
        Rng r(o_.seed, "bank", i, j);
        float bx = Center(lot).x;
        // Set so that the steps end kForecourtDepth short of the lot's north edge: with that edge
        // at 100, bz is 72.5, the steps end at 86 and the forecourt fills 86 to 100. PlanSpawns
        // works out the same bx and bz for the bank's door, so both must change together.
        float bz = MaxZ(lot) - kForecourtDepth - kBankFront;
        float y = o_.kerbTop;
        // The paved forecourt from the street to the bank's steps counts as pavement.
        Rect forecourt = RectFromMinMax(MinX(lot), bz + kBankFront, MaxX(lot), MaxZ(lot));
        block.Add("Lot",
                  Slab(Piece::Courtyard, RectFromMinMax(MinX(lot), MinZ(lot), MaxX(lot), bz + kBankFront),
                       o_.slabBottom, o_.kerbTop));
        AddSurface(SurfaceKind::Lot, RectFromMinMax(MinX(lot), MinZ(lot), MaxX(lot), bz + kBankFront),
                   o_.kerbTop);
        block.Add("Forecourt", Slab(Piece::Forecourt, forecourt, o_.slabBottom, o_.kerbTop));
        AddSurface(SurfaceKind::Pavement, forecourt, o_.kerbTop);
        // The bank and its props go into the top-level Bank group, while the ground slabs and the
        // offices stay in the block's node.
        bankGroup.Add("Bank Building", At(Piece::Bank, bx, y, bz));
        plan_.buildings.push_back(
            {"Bank/Bank Building",
             RectFromMinMax(bx - kBankHalfWidth, bz + kBankBack, bx + kBankHalfWidth, bz + kBankFront),
             y + kBankHeight});

        // Cover for a gunfight on the forecourt, and a little dignity.
        Counters fc;
        float front = MaxZ(lot) - kForecourtDepth * 0.5f;
        for (float dx : {-13.0f, -6.0f, 6.0f, 13.0f})
            bankGroup.Add("Planter " + std::to_string(++fc.planter), At(Piece::Planter, bx + dx, y, front));
        AddBench(bankGroup, fc, bx - 9.5f, y, front - 4, 0);
        AddBench(bankGroup, fc, bx + 9.5f, y, front - 4, 0);
        bankGroup.Add("Flag Pole 1", At(Piece::FlagPole, bx - kBankHalfWidth - 2, y, bz + kBankFront - 1));
        bankGroup.Add("Flag Pole 2", At(Piece::FlagPole, bx + kBankHalfWidth + 2, y, bz + kBankFront - 1));
        float side = (MaxX(lot) - MinX(lot)) * 0.5f;
        // Halfway between the bank's side and the edge of the lot: on a lot 50 m wide that is (17
        // + 25) / 2 = 21 m from the middle.
        float sideX = (kBankHalfWidth + side) * 0.5f;
        for (float dz : {-6.0f, 4.0f}) {
            AddTree(bankGroup, fc, bx - sideX, y, bz + dz);
            AddTree(bankGroup, fc, bx + sideX, y, bz + dz);
        }
        AddTree(bankGroup, fc, bx - sideX, y, MaxZ(lot) - 4);
        AddTree(bankGroup, fc, bx + sideX, y, MaxZ(lot) - 4);

        // Offices behind the bank, across a service lane.
        float sb = o_.setback;
        float back0 = MinZ(lot) + sb, back1 = bz + kBankBack - o_.alley;
        // The offices need at least 8 m of depth; on a shallower lot they are left out.
        if (back1 - back0 >= 8) {
            float x0 = MinX(lot) + sb, x1 = MaxX(lot) - sb;
            // Two offices share the width with an alley between them: 50 m with a 4 m alley gives
            // 23 m each, starting at 0 and 27.
            float w = (x1 - x0 - o_.alley) * 0.5f;
            for (float left : {x0, x1 - w}) {
                int floors = r.Range(2, 4);
                int palette = r.Range(0, 7);
                AddBuilding(block, c, RectFromMinMax(left, back0, left + w, back1), floors, palette);
            }
        }
    }

    void AddPark(Node& block, Counters& c, const Rect& lot, int i, int j) {
        Rng r(o_.seed, "park", i, j);
        Vector2 m = Center(lot);
        // The paths start 0.02 below the lawn's top and end markHeight above it, so they reach
        // into the lawn instead of just touching it.
        float y = o_.kerbTop, top = o_.kerbTop + o_.markHeight;
        block.Add("Path North-South",
                  Slab(Piece::Path, RectFromMinMax(m.x - 1.5f, MinZ(lot), m.x + 1.5f, MaxZ(lot)),
                       o_.kerbTop - 0.02f, top));
        block.Add("Path East-West",
                  Slab(Piece::Path, RectFromMinMax(MinX(lot), m.y - 1.5f, MaxX(lot), m.y + 1.5f),
                       o_.kerbTop - 0.02f, top));
        block.Add("Fountain", At(Piece::Fountain, m.x, y, m.y));
        // Four quarters of lawn, two by two trees in each, kept off the paths; the south-west
        // quarter holds the pond instead (its trees' draws are still made, so the others stay put).
        for (int q = 0; q < 4; ++q) {
            // Bit 0 of q picks east over west and bit 1 north over south, so 0 is south-west, 1
            // south-east, 2 north-west and 3 north-east. The 1.5 is half a path's width.
            float qx0 = (q & 1) ? m.x + 1.5f : MinX(lot), qx1 = (q & 1) ? MaxX(lot) : m.x - 1.5f;
            float qz0 = (q & 2) ? m.y + 1.5f : MinZ(lot), qz1 = (q & 2) ? MaxZ(lot) : m.y - 1.5f;
            if (q == 0) block.Add("Pond", At(Piece::Pond, (qx0 + qx1) * 0.5f, y, (qz0 + qz1) * 0.5f));
            for (float fz : {0.28f, 0.72f})
                for (float fx : {0.28f, 0.72f}) {
                    // In a quarter 25 m wide the trees stand near 7 and 18 m, each moved by up to
                    // 1.5 m. x and z are drawn in separate statements, which fixes their order.
                    float x = qx0 + (qx1 - qx0) * fx + r.Uniform(-1.5f, 1.5f);
                    float z = qz0 + (qz1 - qz0) * fz + r.Uniform(-1.5f, 1.5f);
                    if (q != 0) AddTree(block, c, x, y, z);
                }
        }
        // Benches and bins stand 2.4 m from a path's middle, which is 0.9 m beyond its edge.
        AddBench(block, c, m.x + 2.4f, y, m.y + 9, 270);
        AddBench(block, c, m.x - 2.4f, y, m.y - 9, 90);
        AddBench(block, c, m.x + 9, y, m.y - 2.4f, 0);
        AddBench(block, c, m.x - 9, y, m.y + 2.4f, 180);
        AddBin(block, c, m.x + 2.4f, y, m.y + 11);
        AddBin(block, c, m.x - 2.4f, y, m.y - 11);
    }

    void AddParking(Node& lotGroup, const Rect& a, const Rect& lot, float gap0, float gap1) {
        // The top is level with the roads at height 0, not raised to kerbTop like the other lots,
        // so there is no step at the entrance.
        lotGroup.Add("Surface", Slab(Piece::ParkingSurface, lot, -o_.roadThickness, 0));
        AddSurface(SurfaceKind::Parking, lot, 0);
        // Fills the opening that AddFrame left, from the road's edge to the lot.
        Rect drive = RectFromMinMax(gap0, MinZ(a), gap1, MinZ(lot));
        lotGroup.Add("Entrance", Slab(Piece::ParkingSurface, drive, -o_.roadThickness, 0));
        AddSurface(SurfaceKind::Parking, drive, 0);

        // Four rows each side of a central aisle that starts at the entrance: one along the south
        // pavement, a double row back to back, one along the north pavement.
        float cx = Center(lot).x;
        float z0 = MinZ(lot);
        // Each row is centred between the lot's side and the central aisle. On a lot from 0 to 52
        // the aisle takes 22 to 30, and the row centres are 11 and 41.
        float westX = (MinX(lot) + cx - kAisle * 0.5f) * 0.5f;
        float eastX = (cx + kAisle * 0.5f + MaxX(lot)) * 0.5f;
        struct RowAt {
            float zMin;
            float yaw; // nose-in direction
        };
        // From the lot's south edge the rows start at 1, 16, 23 and 38 m and the last ends at 45,
        // which the lot has to hold. The middle two meet with their nose ends at 23, so cars enter
        // them from the lanes on either side.
        const RowAt rows[] = {{1, 180},
                              {1 + kSpotDepth + kAisle, 0},
                              {1 + 2 * kSpotDepth + kAisle, 180},
                              {1 + 3 * kSpotDepth + 2 * kAisle, 0}};
        int rowNo = 0, spotNo = 0;
        for (const RowAt& row : rows) {
            ++rowNo;
            float zc = z0 + row.zMin + kSpotDepth * 0.5f;
            for (int side = 0; side < 2; ++side) {
                float xc = side == 0 ? westX : eastX;
                lotGroup.Add("Row " + std::to_string(rowNo) + (side == 0 ? " West" : " East"),
                             At(Piece::ParkingRow, xc, 0, zc, row.yaw));
                for (int k = 0; k < kSpotsPerRow; ++k) {
                    // Offsets count from the row's middle: -8.75 m for the first spot, then every
                    // 3.5 m up to 8.75 for the sixth.
                    float x = xc + (static_cast<float>(k) - (kSpotsPerRow - 1) * 0.5f) * kSpotWidth;
                    plan_.parkingSpots.push_back(
                        {"Spot " + std::to_string(++spotNo), {x, 0, zc}, row.yaw, {kSpotWidth, kSpotDepth}});
                }
            }
        }
    }

    // ---- The van's route and the named points -------------------------------------------------

    // The inner ring: round the middle three by three blocks, keeping to the right-hand lane, which
    // lies on the inside of a clockwise loop.
    void AddRoute(Node& route) {
        const auto& ax = plan_.avenueX;
        const auto& sz = plan_.streetZ;
        int a = 1, b = o_.blocksX - 1, s = 1, t = o_.blocksZ - 1;
        float lo = o_.laneOffset;
        float west = ax[a] + lo, east = ax[b] - lo, south = sz[s] + lo, north = sz[t] - lo;
        struct Side {
            Vector2 from, to;
            float yaw;
            std::vector<float> crossings; // junctions passed on the way, in order
        };
        std::vector<Side> sides(4);
        sides[0] = {{west, south}, {west, north}, 0, {}};
        for (int k = s + 1; k < t; ++k)
            sides[0].crossings.push_back(sz[k]);
        sides[1] = {{west, north}, {east, north}, 90, {}};
        for (int k = a + 1; k < b; ++k)
            sides[1].crossings.push_back(ax[k]);
        // This side and the next run back, so their crossings count down; knots must follow the
        // direction of travel.
        sides[2] = {{east, north}, {east, south}, 180, {}};
        for (int k = t - 1; k > s; --k)
            sides[2].crossings.push_back(sz[k]);
        sides[3] = {{east, south}, {west, south}, 270, {}};
        for (int k = b - 1; k > a; --k)
            sides[3].crossings.push_back(ax[k]);

        for (const Side& side : sides) {
            bool alongZ = side.from.x == side.to.x;
            std::vector<Vector2> knots{side.from};
            for (float c : side.crossings)
                knots.push_back(alongZ ? Vector2{side.from.x, c} : Vector2{c, side.from.y});
            knots.push_back(side.to);
            // Each leg writes its start but not its end, which the next leg or side writes. The
            // last leg leads back to Waypoint 1, so the corners aren't written twice.
            for (size_t k = 0; k + 1 < knots.size(); ++k) {
                // Legs of at most 25 m, so the van never runs far past a trigger it missed.
                float span = Vector2::Distance(knots[k], knots[k + 1]);
                // A 60 m leg gives ceil(2.4) = 3 steps of 20 m, and the max keeps at least one
                // step for a leg of no length.
                int steps = std::max(1, static_cast<int>(std::ceil(span / 25.0f)));
                for (int step = 0; step < steps; ++step) {
                    float t = static_cast<float>(step) / static_cast<float>(steps);
                    Vector2 p = knots[k] + (knots[k + 1] - knots[k]) * t;
                    std::string name = "Waypoint " + std::to_string(plan_.route.size() + 1);
                    plan_.route.push_back({name, {p.x, 0, p.y}, side.yaw});
                    route.Add(name, At(Piece::Waypoint, p.x, 0, p.y, side.yaw));
                }
            }
        }
    }

    // Records the spawn and also reserves its place, which only helps if it happens before the
    // pavement props are laid.
    void Spawn(const std::string& name, float x, float y, float z, float yaw) {
        plan_.spawns.push_back({name, {x, y, z}, yaw});
        reserved_.push_back({x, z});
    }

    // Needs at least three blocks each way: it reads the blocks around the middle one and streetZ
    // up to index 3.
    void PlanSpawns() {
        const auto& ax = plan_.avenueX;
        const auto& sz = plan_.streetZ;
        int cx = o_.blocksX / 2, cz = o_.blocksZ / 2;
        float lo = o_.laneOffset, y = o_.kerbTop;
        Rect bankBlock = BlockArea(cx, cz + 1), bankLot = LotOf(bankBlock);
        float bx = Center(bankLot).x, bz = MaxZ(bankLot) - kForecourtDepth - kBankFront;
        // The van waits in the lane outside the bank, facing along the route.
        Spawn("Van Start", bx, 0, sz[o_.blocksZ - 1] - lo, 90);
        Spawn("Player Start", bx - 8, y, MaxZ(bankBlock) - 1.5f, 0);
        Spawn("Bank Door", bx, y, bz + kBankFront + 2, 0);

        Rect parkingBlock = BlockArea(cx + 1, cz - 1);
        // On the drive into the parking lot, so at road height and not at kerbTop.
        Spawn("Destination 1", Center(parkingBlock).x, 0, MinZ(parkingBlock) + 1.5f, 0);
        auto mid = [](const std::vector<float>& v, int k) { return (v[k] + v[k + 1]) * 0.5f; };
        int lastX = o_.blocksX, lastZ = o_.blocksZ;
        // In the lanes, offset and yaw go together to keep to the right: 90 takes -lo in Z and 270
        // takes +lo, while 0 takes +lo in X and 180 takes -lo.
        Spawn("Destination 2", mid(ax, lastX - 1), 0, sz[lastZ] - lo, 90);
        Spawn("Destination 3", ax[0] + lo, 0, mid(sz, 0), 0);

        Spawn("Robber Car Spawn 1", mid(ax, 1), 0, sz[0] - lo, 90);
        Spawn("Robber Car Spawn 2", ax[lastX] + lo, 0, mid(sz, 2), 0);
        Spawn("Robber Car Spawn 3", mid(ax, 1), 0, sz[lastZ] + lo, 270);
        Spawn("Robber Car Spawn 4", ax[0] - lo, 0, mid(sz, std::min(3, lastZ - 1)), 180);

        // On foot: the pavement corners round the bank and round the park.
        int n = 0;
        float in = o_.pavementWidth * 0.55f;
        for (const Rect& r : {bankBlock, BlockArea(cx, cz)}) {
            // Each yaw looks diagonally into the block: 45 from the south-west corner, then 315,
            // 225 and 135 going round by the south-east. The bank's block gets numbers 1 to 4 and
            // the park 5 to 8.
            Spawn("Robber Spawn " + std::to_string(++n), MinX(r) + in, y, MinZ(r) + in, 45);
            Spawn("Robber Spawn " + std::to_string(++n), MaxX(r) - in, y, MinZ(r) + in, 315);
            Spawn("Robber Spawn " + std::to_string(++n), MaxX(r) - in, y, MaxZ(r) - in, 225);
            Spawn("Robber Spawn " + std::to_string(++n), MinX(r) + in, y, MaxZ(r) - in, 135);
        }

        // Parking spots nearest the entrance, in the row along the south pavement.
        Rect lot = LotOf(parkingBlock);
        // Repeats AddParking's sums for the east half of its first row, so the two must change
        // together. The points match Spot 7 to Spot 10, as the west half takes the first six
        // numbers.
        float east = (Center(lot).x + kAisle * 0.5f + MaxX(lot)) * 0.5f;
        float zc = MinZ(lot) + 1 + kSpotDepth * 0.5f;
        for (int k = 0; k < 4; ++k) {
            float x = east + (static_cast<float>(k) - (kSpotsPerRow - 1) * 0.5f) * kSpotWidth;
            Spawn("Parking Spot " + std::to_string(k + 1), x, 0, zc, 180);
        }
    }

    // ---- Ground -------------------------------------------------------------------------------

    void AddGround(Node& ground) {
        const auto& ax = plan_.avenueX;
        const auto& sz = plan_.streetZ;
        // From the centre line of an outer road to the far edge of the outer pavement.
        float edge = HalfRoad() + o_.pavementWidth;
        float X0 = ax.front() - edge, X1 = ax.back() + edge, Z0 = sz.front() - edge, Z1 = sz.back() + edge;
        float m = o_.groundMargin;
        plan_.bounds = RectFromMinMax(X0 - m, Z0 - m, X1 + m, Z1 + m);
        ground.Add("Grass", Slab(Piece::Ground, plan_.bounds, o_.groundTop - 0.5f, o_.groundTop));
        float t = 0.6f, h = 1.2f, g = o_.groundTop;
        const Rect& b = plan_.bounds;
        // The barriers stand inside the bounds. The west and east ones are shortened by t at both
        // ends, so the corners aren't doubled.
        ground.Add("Barrier South",
                   Slab(Piece::Barrier, RectFromMinMax(MinX(b), MinZ(b), MaxX(b), MinZ(b) + t), g, g + h));
        ground.Add("Barrier North",
                   Slab(Piece::Barrier, RectFromMinMax(MinX(b), MaxZ(b) - t, MaxX(b), MaxZ(b)), g, g + h));
        ground.Add(
            "Barrier West",
            Slab(Piece::Barrier, RectFromMinMax(MinX(b), MinZ(b) + t, MinX(b) + t, MaxZ(b) - t), g, g + h));
        ground.Add(
            "Barrier East",
            Slab(Piece::Barrier, RectFromMinMax(MaxX(b) - t, MinZ(b) + t, MaxX(b), MaxZ(b) - t), g, g + h));

        // Two loose rows of trees round the town.
        Counters c;
        Rng r(o_.seed, "outer-trees");
        // The rows stand 5 and 15 m beyond the pavement. Trees shift by up to 2 m along a row and
        // 1 m across it, so the outer row reaches 16 m out, which groundMargin has to exceed.
        for (float d : {5.0f, 15.0f}) {
            auto tree = [&](float x, float z, float spreadX, float spreadZ) {
                float dx = r.Uniform(-2.0f, 2.0f) * spreadX;
                float dz = r.Uniform(-2.0f, 2.0f) * spreadZ;
                AddTree(ground, c, x + dx, g, z + dz);
            };
            for (float x : Spaced(X0 - d, X1 + d, 20)) {
                tree(x, Z0 - d, 1, 0.5f);
                tree(x, Z1 + d, 1, 0.5f);
            }
            // Starts and ends 20 m in, as the south and north rows already cover the corners.
            for (float z : Spaced(Z0 - d + 20, Z1 + d - 20, 20)) {
                tree(X0 - d, z, 0.5f, 1);
                tree(X1 + d, z, 0.5f, 1);
            }
        }
    }

    // Refers to the caller's options, which must outlive the planner; PlanTown keeps to this by
    // running it within a single expression.
    const TownOptions& o_;
    TownPlan plan_;
    // Ground positions of the spawns, with the world's Z in the second component.
    std::vector<Vector2> reserved_;
};

} // namespace

TownPlan PlanTown(const TownOptions& options) { return Planner(options).Run(); }

} // namespace towngen
