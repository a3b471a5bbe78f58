#include "engine/core/GameObject.h"
#include "engine/nav/NavScene.h"
#include "kits/waypoints/WaypointMover.h"

#include <vector>

using namespace engine;
using kits::waypoints::WaypointMover;
using test::NavScene;

namespace {

// A car on a square route of four corners on the flat floor, starting near corner 0.
class Mover : public NavScene {
protected:
    Mover() {
        route = GameObject::Create("Route");
        const Vector3 corners[] = {{-10, Floor, -10}, {-10, Floor, 10}, {10, Floor, 10}, {10, Floor, -10}};
        for (Vector3 c : corners)
            GameObject::Create("Waypoint", &route->transform())->transform().SetPosition(c);
        agent = Car("Car", {-16, Floor, -16});
        mover = agent->gameObject().AddComponent<WaypointMover>();
        mover->route = &route->transform();
        engine.Tick(1.0 / 60.0);
    }

    Vector3 Position() const { return agent->transform().position(); }
    // Metres moved over the next `seconds`.
    float MovedOver(double seconds) {
        Vector3 before = Position();
        engine.RunFor(seconds);
        return test::FlatDistance(before, Position());
    }

    GameObject* route = nullptr;
    NavMeshAgent* agent = nullptr;
    WaypointMover* mover = nullptr;
};

TEST_F(Mover, DrivesTheLoopInOrderFromTheNearestWaypoint) {
    std::vector<int> visited{mover->currentWaypoint};
    RunUntil(
        [&] {
            if (mover->currentWaypoint != visited.back()) visited.push_back(mover->currentWaypoint);
            return visited.size() >= 6;
        },
        60);
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 0, 1}));
}

TEST_F(Mover, PauseWithZeroHoldsUntilResumed) {
    engine.RunFor(1);
    mover->Pause(0);
    engine.RunFor(2); // brakes to a stop
    EXPECT_LT(MovedOver(20), 0.05f);
    EXPECT_TRUE(mover->isPaused());
    mover->Resume();
    EXPECT_GT(MovedOver(2), 1.0f);
}

TEST_F(Mover, PauseWithATimeDrivesOnAfterIt) {
    engine.RunFor(1);
    mover->Pause(4);
    engine.RunFor(2);
    EXPECT_LT(MovedOver(1.5), 0.05f);
    EXPECT_TRUE(mover->isPaused());
    engine.RunFor(0.6); // 4.1 s since the pause
    EXPECT_FALSE(mover->isPaused());
    EXPECT_GT(MovedOver(2), 1.0f);
}

struct SecondCall {
    float first, second; // seconds of the two pauses, the second 3 s after the first
    double heldFor;      // how long after the second call it must still be held
    bool drivesLater;    // whether it drives on within 10 s after that
};

class MoverSecondPause : public Mover, public ::testing::WithParamInterface<SecondCall> {};

TEST_P(MoverSecondPause, RestartsTheWait) {
    const SecondCall& c = GetParam();
    engine.RunFor(1);
    mover->Pause(c.first);
    engine.RunFor(3);
    mover->Pause(c.second);
    engine.RunFor(c.heldFor - 0.5);
    EXPECT_LT(MovedOver(0.4), 0.05f) << "held " << c.heldFor << " s after the second call";
    engine.RunFor(10);
    EXPECT_EQ(!mover->isPaused(), c.drivesLater);
    EXPECT_EQ(MovedOver(1) > 0.5f, c.drivesLater);
}

INSTANTIATE_TEST_SUITE_P(Pauses, MoverSecondPause,
                         ::testing::Values(
                             // A second timed pause counts from itself, not from the first.
                             SecondCall{4, 4, 4, true},
                             // Until told, after a timed pause: the timer no longer runs.
                             SecondCall{4, 0, 6, false},
                             // A timed pause ends a pause until told.
                             SecondCall{0, 2, 2, true}));

TEST_F(Mover, SwitchedOffAndOnItHeadsOnForTheSameWaypoint) {
    RunUntil([&] { return mover->currentWaypoint == 1; }, 20);
    engine.RunFor(0.5);
    const Vector3 target = route->transform().GetChild(1)->position();
    agent->gameObject().SetActive(false);
    engine.RunFor(1);
    agent->gameObject().SetActive(true);
    const float before = test::FlatDistance(Position(), target);
    engine.RunFor(1);
    EXPECT_EQ(mover->currentWaypoint, 1);
    EXPECT_LT(test::FlatDistance(Position(), target), before - 2) << "it drives on towards it";
}

TEST_F(Mover, OnceThroughItStopsAtTheLastWaypoint) {
    mover->loop = false;
    EXPECT_TRUE(RunUntil([&] { return mover->finished(); }, 40));
    EXPECT_EQ(mover->currentWaypoint, 3);
    const Vector3 last = route->transform().GetChild(3)->position();
    engine.RunFor(3);
    EXPECT_LT(test::FlatDistance(Position(), last), 3.5f);
    EXPECT_LT(MovedOver(2), 0.05f);
}

TEST_F(Mover, WithoutWaypointsItStaysPut) {
    GameObject* empty = GameObject::Create("Empty Route");
    NavMeshAgent* other = Car("Parked", {5, Floor, 5});
    auto* m = other->gameObject().AddComponent<WaypointMover>();
    m->route = &empty->transform();
    Vector3 before = other->transform().position();
    engine.RunFor(2);
    EXPECT_LT(test::FlatDistance(before, other->transform().position()), 0.05f);
    EXPECT_EQ(m->currentWaypoint, -1);
}

} // namespace
