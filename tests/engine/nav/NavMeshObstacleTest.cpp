/*
 * Checks the two ways in which an obstacle keeps agents away. A carving obstacle cuts a hole in
 * the mesh, so samples and paths change; the carving tests run one frame after baking, or after
 * changing the obstacle, before they query. An obstacle that does not carve leaves the mesh and
 * the path alone, and the agent has to steer around it, which is measured frame by frame with
 * RunUntil. The floor, the engine and the agent helper come from NavScene.
 */
#include "NavScene.h"

#include <cmath>

using namespace engine;
using test::FlatDistance;
using test::NavScene;

namespace {

class NavObstacle : public NavScene {
protected:
    // Size and radius keep their defaults, so a test that depends on them sets them on the
    // returned component, which belongs to its game object.
    NavMeshObstacle* Obstacle(Vector3 position, NavMeshObstacleShape shape, bool carving) {
        auto* o = GameObject::Create("Obstacle");
        o->transform().SetPosition(position);
        auto* ob = o->AddComponent<NavMeshObstacle>();
        ob->shape = shape;
        ob->carving = carving;
        return ob;
    }
};

TEST_F(NavObstacle, CarvedBoxIsPlannedAround) {
    // A box wall like the static one, but carved at run time.
    NavMeshObstacle* wall = Obstacle({0, 2, 0}, NavMeshObstacleShape::Box, true);
    wall->size = {1, 3, 20};
    ASSERT_TRUE(NavMesh::Bake());
    // Gives the carving a frame to take effect before the mesh is queried.
    engine.Tick(1.0 / 60.0);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-8, Floor, 0}, {8, Floor, 0}, NavMesh::AllAreas, path));
    EXPECT_GT(path.Length(), 2 * std::sqrt(64.0f + 100.0f) - 0.1f);
    NavMeshHit hit;
    // The hole is widened by the agent radius.
    EXPECT_FALSE(NavMesh::SamplePosition({0.6f, Floor, 0}, hit, 0.3f));
    // From x = 0.6 a range of 0.3 reaches 0.9, still inside the hole although the box ends at 0.5.
    // From 1.3 mesh is in reach, so the hole's edge lies between 0.9 and 1.6.
    EXPECT_TRUE(NavMesh::SamplePosition({1.3f, Floor, 0}, hit, 0.3f));

    NavMeshAgent* agent = Agent("Walker", {-8, Floor, 0});
    agent->SetDestination({8, Floor, 0});
    Vector3 last = agent->transform().position();
    EXPECT_TRUE(RunUntil(
        [&] {
            Vector3 p = agent->transform().position();
            // A change of sign means that the agent crossed x = 0 since the last frame. It must
            // then be past an end of the wall, with z beyond 10 either way.
            if ((last.x < 0) != (p.x < 0)) {
                EXPECT_GT(std::fabs(p.z), 10.0f);
            }
            last = p;
            return FlatDistance(p, {8, Floor, 0}) < 0.3f;
        },
        20));

    // Taking it away opens the straight way again.
    wall->SetEnabled(false);
    engine.Tick(1.0 / 60.0);
    ASSERT_TRUE(NavMesh::CalculatePath({-8, Floor, 0}, {8, Floor, 0}, NavMesh::AllAreas, path));
    EXPECT_NEAR(path.Length(), 16, 0.05f);
}

TEST_F(NavObstacle, TurnedCarvedBoxCutsAlongItsLength) {
    NavMeshObstacle* wall = Obstacle({0, 2, 0}, NavMeshObstacleShape::Box, true);
    wall->size = {1, 3, 12};
    wall->transform().SetEulerAngles({0, 90, 0}); // now along x
    ASSERT_TRUE(NavMesh::Bake());
    engine.Tick(1.0 / 60.0);
    NavMeshHit hit;
    // Turned, the box covers x from -6 to 6 and is 1 m deep in z. So x = 5 is blocked and z = 5 is
    // free, the reverse of the unturned box, and x = 7 is past its end.
    EXPECT_FALSE(NavMesh::SamplePosition({5, Floor, 0}, hit, 0.3f));
    EXPECT_TRUE(NavMesh::SamplePosition({0, Floor, 5}, hit, 0.3f));
    EXPECT_TRUE(NavMesh::SamplePosition({7, Floor, 0}, hit, 0.3f));
}

TEST_F(NavObstacle, MovedCarvingFollows) {
    NavMeshObstacle* post = Obstacle({0, 1, 0}, NavMeshObstacleShape::Cylinder, true);
    post->radius = 1;
    ASSERT_TRUE(NavMesh::Bake());
    engine.Tick(1.0 / 60.0);
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0, Floor, 0}, hit, 0.3f));
    post->transform().SetPosition({6, 1, 0});
    engine.Tick(1.0 / 60.0);
    // The old hole must close as the new one opens, without another Bake.
    EXPECT_TRUE(NavMesh::SamplePosition({0, Floor, 0}, hit, 0.3f));
    EXPECT_FALSE(NavMesh::SamplePosition({6, Floor, 0}, hit, 0.3f));
}

TEST_F(NavObstacle, HangingObstacleCarvesTheFloorBelowButAHighOneDoesNot) {
    NavMeshObstacle* low = Obstacle({-5, Floor + 1.5f, 0}, NavMeshObstacleShape::Box, true);
    NavMeshObstacle* high = Obstacle({5, Floor + 4.0f, 0}, NavMeshObstacleShape::Box, true);
    ASSERT_TRUE(NavMesh::Bake());
    engine.Tick(1.0 / 60.0);
    NavMeshHit hit;
    // Taking off the same height that was added gives the floor point right below each box. The
    // 1.5 m one hangs too low to pass under, and the 4 m one does not.
    EXPECT_FALSE(NavMesh::SamplePosition(low->transform().position() - Vector3(0, 1.5f, 0), hit, 0.3f));
    EXPECT_TRUE(NavMesh::SamplePosition(high->transform().position() - Vector3(0, 4.0f, 0), hit, 0.3f));
}

TEST_F(NavObstacle, UncarvedObstacleIsSteeredAround) {
    NavMeshObstacle* post = Obstacle({0, 1, 0}, NavMeshObstacleShape::Cylinder, false);
    post->radius = 1.0f;
    // Starts 0.1 m off the line through the post's centre, so the agent does not meet it exactly
    // head on.
    NavMeshAgent* agent = Agent("Walker", {-8, Floor, 0.1f});
    const Vector3 goal{8, Floor, 0};
    agent->SetDestination(goal);
    float closest = INFINITY;
    EXPECT_TRUE(RunUntil(
        [&] {
            closest =
                std::min(closest, FlatDistance(agent->transform().position(), post->transform().position()));
            return FlatDistance(agent->transform().position(), goal) < 0.3f;
        },
        20));
    // The path itself runs straight through; only steering keeps the agent off the post.
    EXPECT_GT(closest, post->radius + agent->radius * 0.5f);
    // The obstacle does not get pushed.
    EXPECT_EQ(post->transform().position(), Vector3(0, 1, 0));
}

TEST_F(NavObstacle, DisabledObstacleIsNoLongerAvoided) {
    NavMeshObstacle* post = Obstacle({0, 1, 0}, NavMeshObstacleShape::Cylinder, false);
    post->radius = 1.0f;
    post->SetEnabled(false);
    NavMeshAgent* agent = Agent("Walker", {-8, Floor, 0});
    agent->SetDestination({8, Floor, 0});
    float widest = 0;
    RunUntil(
        [&] {
            // Start, goal and post all lie on z = 0, so any sideways movement would come from
            // avoiding the post.
            widest = std::max(widest, std::fabs(agent->transform().position().z));
            return FlatDistance(agent->transform().position(), {8, Floor, 0}) < 0.3f;
        },
        10);
    EXPECT_LT(widest, 0.05f);
}

} // namespace
