/*
 * Runs ray, line, sphere, capsule and overlap queries against small scenes and checks what they
 * hit and what the hit reports. Most tests share a row of four boxes along +z; a table of cases
 * goes through RunQuery, which turns each kind of query into a list of object names to compare.
 * The last tests build their own scenes for child colliders, meshes, and colliders that are moved,
 * resized or disabled. Scenes are stepped once before the first query, and a later change must
 * show up either at once or after SyncTransforms, depending on the test.
 */
#include "PhysicsFixture.h"
#include "engine/core/Log.h"

#include <set>

using namespace engine;
using namespace test;

namespace {

// Along +z from the origin: a trigger zone, a wall, a box on the ignore-casts layer and one on
// layer 8, each 4 x 4 x 1.
class Queries : public PhysicsTest {
protected:
    // With a depth of 1 the near faces lie at z = 2.5, 5.5, 8.5 and 11.5, half a unit before each
    // centre. The distances expected in the tests below are derived from these.
    void SetUp() override {
        StaticBox("Zone", {0, 0, 3}, {4, 4, 1})->SetIsTrigger(true);
        StaticBox("Wall", {0, 0, 6}, {4, 4, 1});
        StaticBox("Hidden", {0, 0, 9}, {4, 4, 1}, 2);
        StaticBox("Eight", {0, 0, 12}, {4, 4, 1}, 8);
        Step(1);
    }
};

enum class Kind { Raycast, RaycastAll, Linecast, SphereCast, CapsuleCast, OverlapSphere };

// An empty expected list means that the query must hit nothing.
struct QueryCase {
    const char* name;
    Kind kind;
    LayerMask mask;
    QueryTriggerInteraction triggers;
    std::vector<std::string> expected; // first hit, or every hit in order
};

// ctest lists the printed parameter beside each case: the name, not the bytes.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }

class QueryTable : public Queries, public ::testing::WithParamInterface<QueryCase> {};

// Gives all kinds of query one result type, so that a single table can cover them. The single-hit
// kinds set found and share the code after the switch, while the two that return several colliders
// return from their own case.
std::vector<std::string> RunQuery(const QueryCase& q) {
    const Vector3 o{0, 0, 0}, dir{0, 0, 1};
    RaycastHit hit;
    bool found = false;
    std::vector<std::string> out;
    switch (q.kind) {
    case Kind::Raycast:
        found = Physics::Raycast(o, dir, hit, 100, q.mask, q.triggers);
        break;
    case Kind::Linecast:
        // Takes an end point instead of a direction and a length; z = 100 gives it the same reach
        // as the casts.
        found = Physics::Linecast(o, {0, 0, 100}, hit, q.mask, q.triggers);
        break;
    case Kind::SphereCast:
        found = Physics::SphereCast(o, 0.5f, dir, hit, 100, q.mask, q.triggers);
        break;
    case Kind::CapsuleCast:
        // The capsule spans y = -1.5 to 1.5 with its caps, which fits within the boxes' -2 to 2,
        // so it meets their flat faces and no edges.
        found = Physics::CapsuleCast({0, -1, 0}, {0, 1, 0}, 0.5f, dir, hit, 100, q.mask, q.triggers);
        break;
    case Kind::RaycastAll:
        // Names are kept in the order returned, so the expected lists also check that hits come
        // nearest first.
        for (const RaycastHit& h : Physics::RaycastAll(o, dir, 100, q.mask, q.triggers))
            out.push_back(h.collider->gameObject().name());
        return out;
    case Kind::OverlapSphere: {
        // The set sorts the names, so the order of an overlap's results does not matter; expected
        // lists for this kind must be alphabetical.
        std::set<std::string> names;
        // Wall surrounds the centre, and Zone and Hidden are each 2.5 away at their nearest face.
        // Eight begins at 11.5, which is 5.5 away and outside the radius of 3.6.
        for (Collider* c : Physics::OverlapSphere({0, 0, 6}, 3.6f, q.mask, q.triggers))
            names.insert(c->gameObject().name());
        return {names.begin(), names.end()};
    }
    }
    // The hit is read only when the query reported one; a miss gives an empty list.
    if (found) out.push_back(hit.collider->gameObject().name());
    return out;
}

TEST_P(QueryTable, FindsWhatTheMaskAndTriggerOptionAllow) {
    EXPECT_EQ(RunQuery(GetParam()), GetParam().expected);
}

constexpr LayerMask kDefault = LayerMask::DefaultRaycastLayers();
constexpr LayerMask kAll = LayerMask::All();
// A mask has one bit per layer, so bit 8 selects layer 8 alone.
constexpr LayerMask kEight = LayerMask(1u << 8);
constexpr LayerMask kNone = LayerMask(0);
using Q = QueryTriggerInteraction;

// Cases that differ only in the trigger option show its effect: Ignore skips Zone and reaches
// Wall. UseGlobal finds Zone because the global setting starts out as hitting triggers. The
// default mask leaves out Hidden's layer but includes layer 8, as RayAllDefault shows.
// OverlapLayer8 is empty because of distance, not because of the mask.
INSTANTIATE_TEST_SUITE_P(
    Casts, QueryTable,
    ::testing::Values(
        QueryCase{"RayDefault", Kind::Raycast, kDefault, Q::UseGlobal, {"Zone"}},
        QueryCase{"RayIgnoreTriggers", Kind::Raycast, kDefault, Q::Ignore, {"Wall"}},
        QueryCase{"RayCollideTriggers", Kind::Raycast, kDefault, Q::Collide, {"Zone"}},
        QueryCase{"RayLayer8", Kind::Raycast, kEight, Q::UseGlobal, {"Eight"}},
        QueryCase{"RayNoLayers", Kind::Raycast, kNone, Q::UseGlobal, {}},
        QueryCase{
            "RayAllLayersSeesIgnoreCasts", Kind::RaycastAll, kAll, Q::Ignore, {"Wall", "Hidden", "Eight"}},
        QueryCase{"RayAllDefault", Kind::RaycastAll, kDefault, Q::UseGlobal, {"Zone", "Wall", "Eight"}},
        QueryCase{"LineDefault", Kind::Linecast, kDefault, Q::UseGlobal, {"Zone"}},
        QueryCase{"LineIgnoreTriggers", Kind::Linecast, kDefault, Q::Ignore, {"Wall"}},
        QueryCase{"SphereDefault", Kind::SphereCast, kDefault, Q::UseGlobal, {"Zone"}},
        QueryCase{"SphereIgnoreTriggers", Kind::SphereCast, kDefault, Q::Ignore, {"Wall"}},
        QueryCase{"SphereLayer8", Kind::SphereCast, kEight, Q::Ignore, {"Eight"}},
        QueryCase{"CapsuleDefault", Kind::CapsuleCast, kDefault, Q::UseGlobal, {"Zone"}},
        QueryCase{"CapsuleIgnoreTriggers", Kind::CapsuleCast, kDefault, Q::Ignore, {"Wall"}},
        QueryCase{"CapsuleAllLayers", Kind::CapsuleCast, kAll, Q::Ignore, {"Wall"}},
        QueryCase{"OverlapAll", Kind::OverlapSphere, kAll, Q::UseGlobal, {"Hidden", "Wall", "Zone"}},
        QueryCase{"OverlapIgnoreTriggers", Kind::OverlapSphere, kAll, Q::Ignore, {"Hidden", "Wall"}},
        QueryCase{"OverlapDefaultLayers", Kind::OverlapSphere, kDefault, Q::UseGlobal, {"Wall", "Zone"}},
        QueryCase{"OverlapLayer8", Kind::OverlapSphere, kEight, Q::UseGlobal, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Queries, TheGlobalTriggerSettingDecidesForUseGlobal) {
    Physics::SetQueriesHitTriggers(false);
    RaycastHit hit;
    // The short overload names no trigger option, so it has to follow the global setting; the
    // explicit Collide further down overrides it.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kDefault, Q::Collide));
    EXPECT_EQ(hit.collider->gameObject().name(), "Zone");
}

TEST_F(Queries, HitsCarryPointNormalDistanceAndTransform) {
    RaycastHit hit;
    // The direction has length 2 on purpose. Distances must be in world units: without
    // normalising, the wall at 5.5 would be reported at 2.75.
    ASSERT_TRUE(Physics::Raycast({0.5f, 0.25f, 0}, {0, 0, 2}, hit, Physics::Infinity, kDefault, Q::Ignore));
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 5.5f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 0.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // Without a rigidbody the hit reports the collider's own transform;
    // ChildColliderHitReportsItsBody covers the case with one.
    EXPECT_EQ(hit.transform, &hit.collider->transform());
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.gameObject()->name(), "Wall");

    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 100, kDefault, Q::Ignore));
    // A sphere cast's distance is how far the centre travels: the surface touches the face at 5.5
    // when the centre is at 5.5 - 0.5 = 5. The hit point is still on the face.
    EXPECT_NEAR(hit.distance, 5.0f, 1e-2f);
    EXPECT_NEAR(hit.point.z, 5.5f, 1e-2f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-2f);
}

TEST_F(Queries, ShortQueriesStopAtTheirDistance) {
    // Zone's near face is at 2.5, so a ray of 2.0 ends before it and one of 2.6 reaches it.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 2.0f));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 2.6f));
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 2}));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 100.0f)) << "no direction, no hit";
}

TEST_F(Queries, CastsIgnoreCollidersTheyStartIn) {
    RaycastHit hit;
    // Starts at the centre of Wall. Hidden comes next but is outside the default mask, which
    // leaves Eight as the first hit.
    ASSERT_TRUE(Physics::Raycast({0, 0, 6}, {0, 0, 1}, hit, 100, kDefault, Q::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name(), "Eight");
    ASSERT_TRUE(Physics::SphereCast({0, 0, 6}, 0.5f, {0, 0, 1}, hit, 100, kDefault, Q::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name(), "Eight");
}

TEST_F(Queries, CheckSphereAndCapsuleAnswerYesOrNo) {
    EXPECT_TRUE(Physics::CheckSphere({0, 0, 6}, 0.2f));
    // The gap between Zone and Wall runs from 3.5 to 5.5, and this sphere covers only 4.3 to 4.7.
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 4.5f}, 0.2f));
    // The end cap reaches z = 6.0 and enters Wall, whose face is at 5.5; the shorter capsule below
    // ends at 5.2.
    EXPECT_TRUE(Physics::CheckCapsule({0, 0, 4.5f}, {0, 0, 5.8f}, 0.2f));
    EXPECT_FALSE(Physics::CheckCapsule({0, 0, 4.5f}, {0, 0, 5.0f}, 0.2f));
    // Runs from inside Zone to inside Wall. Both count, since triggers are included by default.
    EXPECT_EQ(Physics::OverlapCapsule({0, 0, 2.5f}, {0, 0, 6.5f}, 0.2f).size(), 2u);
}

TEST_F(PhysicsTest, ChildColliderHitReportsItsBody) {
    GameObject* car = Object("Car", {0, 0, 5});
    auto* rb = car->AddComponent<Rigidbody>();
    // Without gravity the car stays on the line of the ray during the step.
    rb->SetUseGravity(false);
    car->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    // Positions are in world space even with a parent: the bumper stands at z = 3, in front of the
    // car at 5, so the first ray meets it before the car.
    GameObject* bumper = Object("Bumper", {0, 0, 3}, &car->transform());
    bumper->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    Step(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Bumper");
    EXPECT_EQ(hit.rigidbody, rb);
    // For a collider on a child object the hit's transform is that of the body it belongs to, not
    // the child's.
    EXPECT_EQ(hit.transform, &car->transform());
    // Starts between the two boxes, past the bumper's far face at 3.5 and before the car's near
    // face at 4.5.
    ASSERT_TRUE(Physics::Raycast({0, 0, 4}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Car");
    EXPECT_EQ(bumper->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
}

TEST_F(PhysicsTest, MeshColliderIsHitOnItsTriangles) {
    GameObject* floor = Object("Floor", {0, 0, 0});
    auto* mesh = floor->AddComponent<MeshCollider>();
    // Two triangles that share the diagonal from vertex 0 to vertex 2 and form a 10 x 10 square at
    // y = 0.
    mesh->SetTriangles({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    Step(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 3, -1}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, mesh);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    // Either sign is accepted, so the test does not depend on the winding of the triangles.
    EXPECT_NEAR(std::fabs(hit.normal.y), 1.0f, 1e-3f);
    EXPECT_GE(hit.triangleIndex, 0);
    EXPECT_FALSE(Physics::Raycast({7, 3, 0}, {0, -1, 0}));
}

TEST_F(PhysicsTest, MeshColliderDropsTrianglesOutsideItsVertices) {
    LogCapture capture;
    GameObject* o = Object("Bad", {0, 0, 0});
    auto* mesh = o->AddComponent<MeshCollider>();
    // The seven indices split into 0 1 2, which is kept, 0 1 7, which names a vertex beyond the
    // three given, and a lone 4 that makes no triangle. Each of the two rejects has to be logged.
    mesh->SetTriangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2, 0, 1, 7, 4});
    EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 1, 2}));
    EXPECT_GE(capture.ErrorCount(), 2);
    Step(1);
}

TEST_F(PhysicsTest, MovedStaticColliderIsFoundWhereItNowIs) {
    BoxCollider* box = StaticBox("Door", {0, 0, 5}, {2, 2, 0.2f});
    Step(1);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
    box->transform().SetPosition({10, 0, 5});
    // Brings the move into the physics scene without a step, so the query that follows no longer
    // finds the door at its old place.
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
    EXPECT_NEAR(box->bounds().center.x, 10.0f, 1e-3f);
}

TEST_F(PhysicsTest, ResizedColliderAnswersQueriesAtItsNewSize) {
    BoxCollider* box = StaticBox("Box", {0, 0, 5}, {1, 1, 1});
    Step(1);
    EXPECT_FALSE(Physics::Raycast({1.5f, 0, 0}, {0, 0, 1}, 10));
    // Widens the box from x = ±0.5 to ±2, which brings the ray at 1.5 onto it. Neither a step nor
    // a sync comes between, so the resize, like the disabling below, must reach queries by itself.
    box->SetSize({4, 1, 1});
    EXPECT_TRUE(Physics::Raycast({1.5f, 0, 0}, {0, 0, 1}, 10));
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
}

} // namespace
