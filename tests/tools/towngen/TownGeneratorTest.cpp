/*
 * Tests the town generator without an engine scene, on the plan it lays out and on the files
 * rendered from that plan. The file tests check that output repeats for a seed, matches the
 * committed folder in both directions, and leaves out components on request. The rule tests plan a
 * town for each of several seeds and measure it with the small geometry helpers at the top. Those
 * work in plan coordinates, where a Rect's or Vector2's y is the world's z.
 */
#include "TownPlan.h"
#include "TownWriter.h"
#include "engine/core/Math.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace towngen;
using engine::Quaternion;

namespace {

// Slack for comparing positions, so that shared edges and rounding do not decide a result.
constexpr float kEps = 1e-3f;

std::filesystem::path CommittedTown() { return test::SourceDir() / "content" / std::string(kTownFolder); }

// A positive `eps` widens the rectangle and a negative one shrinks it; with the default, points on
// the edge are inside.
bool Inside(const Rect& r, Vector2 p, float eps = kEps) {
    return p.x >= r.x - eps && p.x <= r.x + r.width + eps && p.y >= r.y - eps && p.y <= r.y + r.height + eps;
}

// Overlap with some area, not just a shared edge.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x + kEps < b.x + b.width && b.x + kEps < a.x + a.width && a.y + kEps < b.y + b.height &&
           b.y + kEps < a.y + a.height;
}

Vector2 XZ(Vector3 v) { return {v.x, v.z}; }

// Returns the first surface in plan order that is of a wanted kind and holds the point, or null.
// The pointer leads into `plan`, which must outlive it.
const Surface* SurfaceUnder(const TownPlan& plan, Vector2 p, std::initializer_list<SurfaceKind> kinds) {
    for (const Surface& s : plan.surfaces)
        if (std::find(kinds.begin(), kinds.end(), s.kind) != kinds.end() && Inside(s.area, p)) return &s;
    return nullptr;
}

const Footprint* BuildingAt(const TownPlan& plan, Vector2 p) {
    for (const Footprint& b : plan.buildings)
        if (Inside(b.area, p, -kEps)) return &b;
    return nullptr;
}

// Crossing count: is p inside the closed polygon?
bool Encloses(const std::vector<NamedPoint>& loop, Vector2 p) {
    bool in = false;
    for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        Vector2 a = XZ(loop[i].position), b = XZ(loop[j].position);
        // An edge counts if its ends lie on different sides of p's height and it crosses to the
        // right of p. The first test also rejects level edges, which would divide by zero. In a
        // square from 0 to 10 with p at (5, 5), the edge at x = 10 counts and the one at x = 0
        // does not: one crossing, so inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Walks the tree depth first, a node before its children, and appends to `out` without clearing
// it. The pointers lead into the nodes, so the plan must stay alive and unchanged while they are
// used.
void CollectPlacements(const Node& node, Piece piece, std::vector<const Placement*>& out) {
    if (node.placement && node.placement->piece == piece) out.push_back(&*node.placement);
    for (const Node& c : node.children)
        CollectPlacements(c, piece, out);
}

TEST(TownGenerator, SameSeedGivesByteIdenticalFiles) {
    TownOptions options;
    FileSet first = RenderTown(PlanTown(options), Features{});
    // The town is planned again, not just rendered again, so hidden state in either step would
    // show as a difference.
    FileSet second = RenderTown(PlanTown(options), Features{});
    EXPECT_TRUE(first == second);

    options.seed += 1;
    FileSet other = RenderTown(PlanTown(options), Features{});
    EXPECT_NE(first.at("town.json"), other.at("town.json"));
    EXPECT_NE(first.at("town-layout.json"), other.at("town-layout.json"));
    // The pieces themselves do not depend on the seed; only where they go does.
    EXPECT_EQ(first.at("bank.json"), other.at("bank.json"));
}

TEST(TownGenerator, CommittedTownIsWhatTheGeneratorMakes) {
    TownOptions options;
    Features features;
    FileSet files = RenderTown(PlanTown(options), features);
    std::string hint = "; run `" + CommandFor(options, features) + "` from the repository root";
    for (const auto& [name, text] : files) {
        std::filesystem::path path = CommittedTown() / name;
        ASSERT_TRUE(std::filesystem::exists(path)) << name << " is missing" << hint;
        // Comparing inside EXPECT_TRUE keeps whole files out of the failure message, leaving the
        // name and the command to run.
        EXPECT_TRUE(test::ReadFile(path) == text) << name << " differs from the generator's output" << hint;
    }
    // The reverse direction: a file left in the folder after the generator stopped making it is
    // found here.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(CommittedTown()))
        if (entry.is_regular_file()) {
            std::string name = std::filesystem::relative(entry.path(), CommittedTown()).generic_string();
            EXPECT_TRUE(files.count(name)) << name << " is not made by the generator any more" << hint;
        }
}

TEST(TownGenerator, LeavingAnAreaOutDropsItsComponents) {
    TownPlan plan = PlanTown(TownOptions{});
    // One feature is off per case. `absent` is the component that must vanish from all files, and
    // `present` one that must remain, so empty output cannot pass. The quotation marks belong to
    // the search text, so the bare word in prose does not match.
    struct Case {
        Features features;
        const char* absent;
        const char* present;
    };
    const Case cases[] = {
        {{false, true, true}, "\"MeshRenderer\"", "\"BoxCollider\""},
        {{true, false, true}, "\"BoxCollider\"", "\"MeshRenderer\""},
        {{true, true, false}, "\"NavMeshSource\"", "\"BoxCollider\""},
    };
    for (const Case& c : cases) {
        FileSet files = RenderTown(plan, c.features);
        for (const auto& [name, text] : files) {
            EXPECT_EQ(text.find(c.absent), std::string::npos) << c.absent << " in " << name;
        }
        EXPECT_NE(files.at("pavement.json").find(c.present), std::string::npos);
        // The readme must quote the command with the same features, or following it would make a
        // different town.
        EXPECT_NE(files.at("README.md").find(CommandFor(plan.options, c.features)), std::string::npos);
    }
}

// The rules of the layout hold for any seed, not just the committed one.
class TownRules : public ::testing::TestWithParam<uint64_t> {
protected:
    static TownPlan Plan(uint64_t seed) {
        TownOptions options;
        options.seed = seed;
        return PlanTown(options);
    }
};

TEST_P(TownRules, BuildingsKeepOffRoadsPavementsAndEachOther) {
    TownPlan plan = Plan(GetParam());
    ASSERT_GE(plan.buildings.size(), 40u);
    float lowest = 1e9f, highest = 0;
    for (size_t i = 0; i < plan.buildings.size(); ++i) {
        const Footprint& b = plan.buildings[i];
        lowest = std::min(lowest, b.height);
        highest = std::max(highest, b.height);
        for (const Surface& s : plan.surfaces) {
            // Lots are skipped because buildings are meant to stand on them, as the check further
            // down requires.
            if (s.kind != SurfaceKind::Lot) {
                EXPECT_FALSE(Overlap(b.area, s.area)) << b.name << " overlaps a " << SurfaceKindName(s.kind);
            }
        }
        // Starting at i + 1 visits each pair once.
        for (size_t j = i + 1; j < plan.buildings.size(); ++j)
            EXPECT_FALSE(Overlap(b.area, plan.buildings[j].area))
                << b.name << " overlaps " << plan.buildings[j].name;
        // Every building stands on a lot of its block.
        EXPECT_TRUE(SurfaceUnder(plan, b.area.center(), {SurfaceKind::Lot})) << b.name;
    }
    EXPECT_GE(highest - lowest, 15.0f) << "heights should vary";
}

TEST_P(TownRules, VanRouteIsAClosedLoopAlongTheRoads) {
    TownPlan plan = Plan(GetParam());
    const auto& route = plan.route;
    ASSERT_GE(route.size(), 8u);
    for (size_t i = 0; i < route.size(); ++i) {
        const NamedPoint& a = route[i];
        const NamedPoint& b = route[(i + 1) % route.size()]; // the last leg closes the loop
        EXPECT_EQ(a.name, "Waypoint " + std::to_string(i + 1));
        float length = Vector3::Distance(a.position, b.position);
        // Rules out two waypoints in the same place, which would make a leg without direction.
        EXPECT_GT(length, 1.0f) << a.name;
        EXPECT_LE(length, 30.0f) << a.name << " to " << b.name;
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f}) {
            // Samples at 0, a quarter, a half and three quarters; the end point belongs to the
            // next leg.
            Vector2 p = XZ(Vector3::Lerp(a.position, b.position, t));
            EXPECT_TRUE(SurfaceUnder(plan, p, {SurfaceKind::Road}))
                << "leg from " << a.name << " leaves the road";
            EXPECT_FALSE(BuildingAt(plan, p)) << "leg from " << a.name << " runs into a building";
        }
    }
    int enclosed = 0;
    // A block counts when its centre lies inside the loop, so a route running up and down one
    // street would fail even if it closed.
    for (const Block& block : plan.blocks)
        enclosed += Encloses(route, block.area.center()) ? 1 : 0;
    EXPECT_GE(enclosed, 4) << "the loop goes round several blocks";
}

TEST_P(TownRules, NamedPointsStandOnRoadsOrPavements) {
    TownPlan plan = Plan(GetParam());
    for (const NamedPoint& s : plan.spawns) {
        const Surface* under = SurfaceUnder(plan, XZ(s.position),
                                            {SurfaceKind::Road, SurfaceKind::Pavement, SurfaceKind::Parking});
        // Must stop the test here, since the next check reads the surface's height through the
        // pointer.
        ASSERT_TRUE(under) << s.name;
        EXPECT_NEAR(s.position.y, under->top, kEps) << s.name;
        EXPECT_FALSE(BuildingAt(plan, XZ(s.position))) << s.name;
    }
    for (const char* needed : {"Van Start", "Bank Door", "Destination 1", "Robber Spawn 1",
                               "Robber Car Spawn 1", "Parking Spot 1"})
        EXPECT_TRUE(std::any_of(plan.spawns.begin(), plan.spawns.end(), [&](const NamedPoint& s) {
            return s.name == needed;
        })) << needed;
    ASSERT_FALSE(plan.parkingSpots.empty());
    for (const ParkingSpot& spot : plan.parkingSpots)
        EXPECT_TRUE(SurfaceUnder(plan, XZ(spot.center), {SurfaceKind::Parking})) << spot.name;
}

TEST_P(TownRules, StreetLampsHangOverTheRoad) {
    TownPlan plan = Plan(GetParam());
    std::vector<const Placement*> lights;
    CollectPlacements(plan.root, Piece::StreetLight, lights);
    ASSERT_GE(lights.size(), 50u);
    for (const Placement* p : lights) {
        // The lamp sits 1.7 m out along the light's forward direction, as the engine turns it.
        Vector3 lamp = p->position + Quaternion::Euler(0, p->yaw, 0) * Vector3(0, 0, 1.7f);
        // Pole and lamp are tested apart: the pole has to be on the pavement, and 1.7 m along its
        // facing must already be over the road. With yaw 0 that is 1.7 m along +z, so a light
        // turned the wrong way fails.
        EXPECT_TRUE(SurfaceUnder(plan, XZ(p->position), {SurfaceKind::Pavement})) << "pole off the pavement";
        EXPECT_TRUE(SurfaceUnder(plan, XZ(lamp), {SurfaceKind::Road})) << "lamp not over a road";
    }
}

// The four rule tests run once for each of these six seeds, 24 runs in all. A seed that ever
// breaks a rule can be added here to keep it covered.
INSTANTIATE_TEST_SUITE_P(Seeds, TownRules, ::testing::Values(1606u, 1u, 2u, 77u, 4242u, 987654321u));

} // namespace
