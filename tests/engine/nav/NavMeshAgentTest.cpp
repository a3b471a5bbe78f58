/*
 * Tests nav mesh agents in a small scene with a floor and, where a test asks for it, a wall. A
 * test places agents, sets destinations, runs the engine for a time or until a condition holds,
 * and then compares positions and remaining distance within tolerances. The fixture holds the
 * engine and the helpers that build the scene. An agent and its transform influence each other:
 * the agent normally moves the transform, while moving the transform by hand relocates the agent.
 */
#include "NavScene.h"
#include "engine/core/Log.h"

#include <cmath>

using namespace engine;
using test::FlatDistance;
using test::NavScene;

namespace {

class NavAgent : public NavScene {};

TEST_F(NavAgent, WalksAroundAWallToItsDestination) {
    Wall();
    NavMeshAgent* agent = Agent("Walker", {-8, Floor, 0});
    const Vector3 goal{8, Floor, 0};
    ASSERT_TRUE(agent->SetDestination(goal));
    float widest = 0;
    Vector3 last = agent->transform().position();
    // The condition also samples the walk, keeping the largest sideways distance and the last
    // position, so it has effects beyond its answer.
    bool arrived = RunUntil(
        [&] {
            // A change in the sign of x between two samples marks the crossing of the wall's line.
            Vector3 p = agent->transform().position();
            widest = std::max(widest, std::fabs(p.z));
            // It never passes through the wall: crossing x = 0 happens beyond its ends.
            if ((last.x < 0) != (p.x < 0)) {
                EXPECT_GT(std::fabs(p.z), 10.0f);
            }
            last = p;
            return FlatDistance(p, goal) < 0.3f;
        },
        20);
    EXPECT_TRUE(arrived) << "ended at " << last.x << ", " << last.z;
    EXPECT_GT(widest, 10.0f);
    EXPECT_NEAR(agent->transform().position().y, Floor, 0.25f);
    EXPECT_LT(agent->remainingDistance(), 0.3f);
}

TEST_F(NavAgent, DistanceLeftIsKnownAtOnceAndShrinksOnTheWay) {
    Wall();
    NavMeshAgent* agent = Agent("Walker", {-8, Floor, 0});
    ASSERT_TRUE(NavMesh::Bake());
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-8, Floor, 0}, {8, Floor, 0}, NavMesh::AllAreas, path));
    ASSERT_TRUE(agent->SetDestination({8, Floor, 0}));
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    // The agent's figure must match a path computed separately between the same points, before a
    // single frame has run.
    EXPECT_NEAR(agent->remainingDistance(), path.Length(), 0.05f);
    // Height is compared with itself, so only x and z count: the agent may have adjusted y to the
    // mesh.
    EXPECT_EQ(agent->destination(), Vector3(8, agent->destination().y, 0));

    float previous = agent->remainingDistance();
    for (int step = 0; step < 12; ++step) {
        engine.RunFor(0.5);
        float now = agent->remainingDistance();
        EXPECT_LT(now, previous) << "after " << (step + 1) * 0.5 << " s";
        previous = now;
    }
    // Speed 3.5 for 6 s, less the start from rest.
    EXPECT_LT(previous, path.Length() - 15);
}

TEST_F(NavAgent, DistanceLeftMatchesThePathAheadEveryFrame) {
    Wall();
    NavMeshAgent* agent = Agent("Walker", {-8, Floor, 0});
    ASSERT_TRUE(agent->SetDestination({8, Floor, 0}));
    std::vector<Vector3> corners;
    for (int frame = 0; frame < 300; ++frame) {
        engine.Tick(1.0 / 60.0);
        // Half way through the 5 s, so both the old and the new route are checked while the agent
        // is moving.
        if (frame == 150) {
            ASSERT_TRUE(agent->SetDestination({8, Floor, -6})) << "a new route on the way";
        }
        agent->GetPathCorners(corners);
        float ahead = 0;
        // Adds up the legs between neighbouring corners. With fewer than two corners the sum stays
        // 0, which then has to match the agent's answer as well.
        for (size_t i = 1; i < corners.size(); ++i)
            ahead += Vector3::Distance(corners[i - 1], corners[i]);
        ASSERT_NEAR(agent->remainingDistance(), ahead, 0.02f) << "frame " << frame;
    }
}

// Stopping is a pause, not a cancel: the path and the distance left survive it, and Resume needs
// no new destination.
TEST_F(NavAgent, StopsAndResumesOnItsPath) {
    NavMeshAgent* agent = Agent("Walker", {-10, Floor, 0});
    const Vector3 goal{10, Floor, 0};
    agent->SetDestination(goal);
    engine.RunFor(1);
    ASSERT_GT(agent->velocity().Magnitude(), 1.0f);
    agent->isStopped = true;
    engine.RunFor(1); // brakes with its acceleration
    EXPECT_LT(agent->velocity().Magnitude(), 0.01f);
    Vector3 held = agent->transform().position();
    float left = agent->remainingDistance();
    engine.RunFor(1);
    EXPECT_LT(Vector3::Distance(agent->transform().position(), held), 0.01f);
    EXPECT_TRUE(agent->hasPath());
    EXPECT_NEAR(agent->remainingDistance(), left, 0.01f);

    agent->Resume();
    EXPECT_FALSE(agent->isStopped);
    EXPECT_TRUE(RunUntil([&] { return FlatDistance(agent->transform().position(), goal) < 0.3f; }, 10));
}

TEST_F(NavAgent, StopsAtItsStoppingDistanceWithoutOvershooting) {
    NavMeshAgent* agent = Agent("Walker", {-10, Floor, 0});
    agent->stoppingDistance = 5;
    agent->speed = 8;
    const Vector3 goal{10, Floor, 0};
    agent->SetDestination(goal);
    float closest = INFINITY;
    // The agent starts at rest, so the condition below would hold at once without this run-up. At
    // speed 8 it covers at most 4 of the 15 it has to go.
    engine.RunFor(0.5);
    RunUntil(
        [&] {
            closest = std::min(closest, FlatDistance(agent->transform().position(), goal));
            return agent->velocity().Magnitude() < 0.01f;
        },
        10);
    // One more second shows that it stays put and does not creep on after coming to rest.
    engine.RunFor(1);
    float distance = FlatDistance(agent->transform().position(), goal);
    EXPECT_NEAR(distance, 5, 0.5f);
    // Stopping at 5 with a closest approach above 4.5 allows at most half a unit of overshoot.
    EXPECT_GT(closest, 4.5f);
    EXPECT_NEAR(agent->remainingDistance(), distance, 0.05f);
    EXPECT_TRUE(agent->hasPath());
}

TEST_F(NavAgent, CarFollowsALeaderWhoseDestinationChangesEveryFrame) {
    Wall();
    NavMeshAgent* leader = Car("Van", {-12, Floor, -4});
    NavMeshAgent* follower = Car("Robber", {-16, Floor, -12});
    follower->speed = 8;
    follower->stoppingDistance = 6;
    // The van drives round the wall's end to the far side.
    const Vector3 stops[] = {{-6, Floor, 14}, {8, Floor, 14}, {10, Floor, 2}};
    size_t stop = 0;
    leader->SetDestination(stops[0]);
    float nearest = INFINITY, farthestLate = 0;
    for (int frame = 0; frame < 60 * 25; ++frame) {
        // Moves on to the next stop when the van is within 1 of the current one. The size check
        // keeps it at the last stop.
        if (leader->remainingDistance() < 1.0f && stop + 1 < std::size(stops))
            leader->SetDestination(stops[++stop]);
        // Set again every frame, so a new destination must not cost the follower its speed or it
        // would fall behind.
        ASSERT_TRUE(follower->SetDestination(leader->transform().position()));
        engine.Tick(1.0 / 60.0);
        float gap = FlatDistance(leader->transform().position(), follower->transform().position());
        nearest = std::min(nearest, gap);
        // The first 4 s are left out, while both cars are still getting under way. They start
        // about 8.9 apart.
        if (frame > 60 * 4) farthestLate = std::max(farthestLate, gap);
    }
    EXPECT_EQ(stop, std::size(stops) - 1);
    EXPECT_LT(FlatDistance(leader->transform().position(), stops[2]), 1.0f);
    // It kept up, never ran into the van, and waits at its stopping distance once the van stops.
    EXPECT_GT(nearest, leader->radius + follower->radius - 0.2f);
    EXPECT_LT(farthestLate, 16.0f);
    float gap = FlatDistance(leader->transform().position(), follower->transform().position());
    EXPECT_LT(gap, follower->stoppingDistance + 1.0f);
    EXPECT_LT(follower->velocity().Magnitude(), 0.05f);
}

// The target lies 0.3 above the floor and the agent must land on the mesh. The distance left is
// then measured from the new place: from (5, 8) to (10, 10) is about 5.4.
TEST_F(NavAgent, WarpMovesAtOnceAndKeepsTheDestination) {
    NavMeshAgent* agent = Agent("Walker", {-10, Floor, -10});
    const Vector3 goal{10, Floor, 10};
    agent->SetDestination(goal);
    engine.RunFor(0.5);
    ASSERT_TRUE(agent->Warp({5, Floor + 0.3f, 8}));
    EXPECT_LT(Vector3::Distance(agent->transform().position(), {5, Floor, 8}), 0.25f);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(agent->hasPath());
    EXPECT_NEAR(agent->remainingDistance(), FlatDistance({5, Floor, 8}, goal), 0.1f);
    EXPECT_TRUE(RunUntil([&] { return FlatDistance(agent->transform().position(), goal) < 0.3f; }, 3));

    Vector3 here = agent->transform().position();
    // A warp to a place without mesh must fail and change nothing.
    EXPECT_FALSE(agent->Warp({60, Floor, 0}));
    EXPECT_EQ(agent->transform().position(), here);
}

TEST_F(NavAgent, MovingTheTransformTeleportsTheAgent) {
    NavMeshAgent* agent = Agent("Walker", {-10, Floor, 0});
    const Vector3 goal{-10, Floor, 10};
    agent->SetDestination(goal);
    engine.RunFor(0.5);
    agent->transform().SetPosition({12, Floor, 10});
    // The agent takes up the moved transform during a frame, so one tick is needed before
    // checking.
    engine.Tick(1.0 / 60.0);
    EXPECT_LT(FlatDistance(agent->transform().position(), {12, Floor, 10}), 0.2f);
    // From x = 12 to x = -10 is 22. The original route was only 10 long, so this shows the path
    // was planned anew from the new position.
    EXPECT_NEAR(agent->remainingDistance(), 22, 0.3f);
    EXPECT_TRUE(RunUntil([&] { return FlatDistance(agent->transform().position(), goal) < 0.3f; }, 10));
}

TEST_F(NavAgent, DisablingLeavesTheCrowdAndDropsThePath) {
    NavMeshAgent* agent = Agent("Walker", {-10, Floor, 0});
    NavMeshAgent* other = Agent("Other", {-10, Floor, 5});
    agent->SetDestination({10, Floor, 0});
    other->SetDestination({10, Floor, 5});
    engine.RunFor(0.5);
    agent->SetEnabled(false);
    Vector3 held = agent->transform().position();
    engine.RunFor(1);
    EXPECT_EQ(agent->transform().position(), held);
    EXPECT_FALSE(agent->hasPath());
    // The other agent keeps walking while the first is disabled: 1.5 s at speed 3.5 is up to about
    // 5, and 3 is enough here.
    EXPECT_GT(other->transform().position().x, -7.0f);

    agent->SetEnabled(true);
    EXPECT_TRUE(agent->isOnNavMesh());
    // Enabling puts the agent back on the mesh at once but does not bring the old destination
    // back.
    EXPECT_FALSE(agent->hasPath());
    agent->gameObject().SetActive(false);
    LogCapture log;
    EXPECT_FALSE(agent->SetDestination({0, Floor, 0}));
    EXPECT_TRUE(log.Contains("needs an active, enabled agent"));
    agent->gameObject().SetActive(true);
    EXPECT_TRUE(agent->SetDestination({10, Floor, 0}));
    EXPECT_TRUE(RunUntil(
        [&] {
            return FlatDistance(agent->transform().position(), {10, Floor, 0}) < 0.3f;
        },
        10));
}

// A refused destination returns false and leaves the current route as it was, so a caller need not
// set the old goal again.
TEST_F(NavAgent, DestinationsOffTheMeshAreRefusedAndTheOldPathKept) {
    NavMeshAgent* agent = Agent("Walker", {-10, Floor, 0});
    ASSERT_TRUE(agent->SetDestination({10, Floor, 0}));
    EXPECT_FALSE(agent->SetDestination({70, Floor, 0}));
    EXPECT_TRUE(agent->hasPath());
    EXPECT_NEAR(agent->destination().x, 10, 0.01f);
}

TEST_F(NavAgent, AgentPlacedOffTheMeshWarnsOnceAndJoinsWhenMovedOntoIt) {
    LogCapture log;
    NavMeshAgent* agent = Agent("Lost", {80, Floor, 0});
    agent->SetDestination({0, Floor, 0});
    engine.RunFrames(5);
    EXPECT_FALSE(agent->isOnNavMesh());
    // The destination is remembered while there is no mesh to plan on. Once the transform is moved
    // onto the mesh, the agent walks there without a second SetDestination.
    EXPECT_TRUE(agent->pathPending());
    EXPECT_TRUE(log.Contains("NavMeshAgent on 'Lost' is not close enough to the nav mesh"));
    agent->transform().SetPosition({5, Floor, 0});
    EXPECT_TRUE(RunUntil(
        [&] {
            return FlatDistance(agent->transform().position(), {0, Floor, 0}) < 0.3f;
        },
        5));
}

TEST_F(NavAgent, TurnsTowardsWhereItGoesAndCanLeaveTheTransformAlone) {
    NavMeshAgent* walker = Agent("Walker", {0, Floor, -10});
    walker->SetDestination({0, Floor, 10});
    NavMeshAgent* ghost = Agent("Ghost", {5, Floor, -10});
    // With both switches off the agent is still simulated, but its progress shows in nextPosition
    // alone and the transform stays as placed.
    ghost->updatePosition = false;
    ghost->updateRotation = false;
    ghost->SetDestination({5, Floor, 10});
    const Vector3 ghostStart = ghost->transform().position();
    // Turned a quarter away from its route, so ending near yaw 0 means the agent did the turning.
    walker->transform().SetEulerAngles({0, 90, 0});
    walker->Warp({0, Floor, -10});
    engine.RunFor(2);
    // Heading +z is yaw 0.
    EXPECT_NEAR(Mathf::DeltaAngle(walker->transform().eulerAngles().y, 0), 0, 2.0f);
    EXPECT_EQ(ghost->transform().position(), ghostStart);
    EXPECT_GT(ghost->nextPosition().z, -5.0f);
    EXPECT_NEAR(ghost->transform().eulerAngles().y, 0, 0.01f);
}

TEST_F(NavAgent, AgentsOfManySizesShareTheCrowd) {
    // More agents than the first crowd holds, and one wider than its first radius.
    std::vector<NavMeshAgent*> agents;
    // Seventy agents in seven rows of ten, 1.5 apart, from (-15, -15) to (-1.5, -6). The division
    // i / 10 is meant to be whole, giving the row.
    for (int i = 0; i < 70; ++i) {
        auto* a = Agent("Walker", {-15.0f + static_cast<float>(i % 10) * 1.5f, Floor,
                                   -15.0f + static_cast<float>(i / 10) * 1.5f});
        a->SetDestination({15, Floor, 15});
        agents.push_back(a);
    }
    engine.RunFor(0.5);
    // Added while the others are walking, so making room for its radius of 3 must not drop their
    // place on the mesh or their paths.
    NavMeshAgent* truck = Agent("Truck", {10, Floor, -10}, 3.0f);
    truck->SetDestination({-10, Floor, -10});
    engine.RunFor(1);
    for (NavMeshAgent* a : agents) {
        EXPECT_TRUE(a->isOnNavMesh());
        EXPECT_TRUE(a->hasPath());
    }
    EXPECT_LT(truck->transform().position().x, 8.0f);
}

} // namespace
