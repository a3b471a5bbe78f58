/*
 * Checks that a car stops for what enters the trigger box ahead of it and drives on about ten
 * seconds after the last such thing has gone. The fixture lays a floor, a two-point route and two
 * cars; the tests then place, move or switch off objects, advance simulated time and read the
 * progress along x. The waits are checked from both sides: still standing shortly before ten
 * seconds, moving shortly after.
 */
#include "ConvoyWorld.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/world/TrafficController.h"
#include "kits/waypoints/WaypointMover.h"

using namespace engine;
using kits::waypoints::WaypointMover;

namespace convoytest {
namespace {

// A straight road east along z = 0 with two civilian cars on it, the leader 18 m ahead.
class Traffic : public ::testing::Test {
protected:
    static constexpr int TrafficLayer = 14;
    static constexpr int PlayerLayer = 8;     // the player's van
    static constexpr int PlayerBodyLayer = 11; // the player on foot

    Traffic() {
        NavMesh::SetCacheDirectory({});
        engine_.SetLayerName(PlayerLayer, "Player");
        engine_.SetLayerName(PlayerBodyLayer, "PlayerBody");
        engine_.SetLayerName(TrafficLayer, "Traffic");
        NavFloor(160);
        route = GameObject::Create("Route");
        for (float x : {-70.0f, 70.0f})
            GameObject::Create("Point", &route->transform())->transform().SetPosition({x, 0, 0});
        leader = Car("Leader", -30);
        follower = Car("Follower", -48);
        engine_.RunFor(0.5);
    }

    // Builds a car whose yaw of 90 turns its local z axis along the road, so the offsets along z
    // below are distances ahead of it.
    WaypointMover* Car(const char* name, float x) {
        GameObject* car = Box(name, {x, 0, 0}, {2, 1.5f, 4.5f}, TrafficLayer);
        car->transform().SetRotation(Quaternion::Euler(0, 90, 0));
        // Raised by half its height of 1.5, so the box stands on the road while the car's origin
        // stays at ground level.
        car->GetComponent<BoxCollider>()->SetCenter({0, 0.75f, 0});
        car->AddComponent<Rigidbody>()->SetIsKinematic(true);
        CarAgent(car)->speed = 6;
        // The zone just ahead of the bonnet where something makes it stop.
        GameObject* sensor = Box("Sensor", {}, {2.4f, 1.5f, 5}, 2, car);
        // The box is 5 m long and centred 5 m ahead, so it reaches from 2.5 to 7.5 m. The nose is
        // at 2.25 m, which keeps the car's own body out of it.
        sensor->transform().SetLocalPosition({0, 0.75f, 5});
        sensor->GetComponent<BoxCollider>()->SetIsTrigger(true);
        car->AddComponent<game::TrafficController>();
        auto* mover = car->AddComponent<WaypointMover>();
        mover->route = &route->transform();
        // Index 1 is the point at x = 70, so both cars head east.
        mover->currentWaypoint = 1;
        return mover;
    }
    static float X(const WaypointMover* car) { return car->transform().position().x; }
    // This advances the world too, so its seconds count towards the waits under test.
    float MovedOver(const WaypointMover* car, double seconds) {
        const float before = X(car);
        engine_.RunFor(seconds);
        return X(car) - before;
    }

    engine::Engine engine_;
    GameObject* route = nullptr;
    WaypointMover* leader = nullptr;
    WaypointMover* follower = nullptr;
};

TEST_F(Traffic, StopsBehindAStoppedCarAndDrivesOnTenSecondsAfterItHasGone) {
    leader->Pause(0); // stalled
    engine_.RunFor(8);
    EXPECT_TRUE(follower->isPaused());
    EXPECT_LT(MovedOver(follower, 2), 0.05f);
    // Measured between the centres of two cars 4.5 m long, so 4.5 would be nose to tail.
    const float gap = X(leader) - X(follower);
    EXPECT_GT(gap, 4.5f) << "it stops short of the car ahead";
    EXPECT_LT(gap, 12.0f);

    leader->Resume();
    engine_.RunFor(3); // the leader clears the zone ahead of the follower
    EXPECT_GT(X(leader) - X(follower), gap + 5);
    engine_.RunFor(6);
    // Covers 9 to 9.5 s after the leader resumed. The follower's wait begins a little later than
    // that, once its zone is empty.
    EXPECT_LT(MovedOver(follower, 0.5), 0.05f) << "still waiting";
    engine_.RunFor(1.5); // 10 s after the leader left
    EXPECT_GT(MovedOver(follower, 2), 2.0f);
}

// The parameter is the number of the layer the player's box is put on.
class TrafficStopsFor : public Traffic, public ::testing::WithParamInterface<int> {};

TEST_P(TrafficStopsFor, ThePlayerInFrontAndDrivesOnTenSecondsAfterThePlayerStepsAway) {
    GameObject* player = Box("Player", {-15, 1, 0}, {0.6f, 1.8f, 0.6f}, GetParam());
    engine_.RunFor(8);
    EXPECT_TRUE(leader->isPaused());
    EXPECT_LT(X(leader), -15 - 2.0f) << "it stops before it reaches the player";
    EXPECT_LT(MovedOver(leader, 5), 0.05f) << "it waits while the player stands there";

    player->transform().SetPosition({-15, 1, 20}); // steps onto the pavement
    engine_.RunFor(9.5);
    // Covers 9.5 to 9.8 s after the player stepped away; the next check starts at 10.3 s, so the
    // two enclose the ten-second wait.
    EXPECT_LT(MovedOver(leader, 0.3f), 0.05f);
    engine_.RunFor(0.5);
    EXPECT_GT(MovedOver(leader, 2), 2.0f);
}

// The numbers repeat PlayerLayer and PlayerBodyLayer, which are protected in the fixture and out
// of reach here. A further layer needs a name of its own in the lambda, as test names must be
// unique.
INSTANTIATE_TEST_SUITE_P(Layers, TrafficStopsFor, ::testing::Values(8, 11),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 8 ? "AtTheWheel" : "OnFoot");
                         });

TEST_F(Traffic, SwitchedOffAndOnAgainItDrivesOnWhenNothingIsInFront) {
    GameObject* player = Box("Player", {-15, 1, 0}, {0.6f, 1.8f, 0.6f}, PlayerLayer);
    engine_.RunFor(8);
    ASSERT_TRUE(leader->isPaused());
    // The traffic is switched off for a battle; meanwhile the player goes.
    leader->gameObject().SetActive(false);
    player->transform().SetPosition({-15, 1, 40});
    engine_.RunFor(2);
    leader->gameObject().SetActive(true);
    // No ten-second wait applies here. The player moved while the car was inactive, so the car
    // must not depend on having seen it leave.
    EXPECT_GT(MovedOver(leader, 2), 2.0f);
}

TEST_F(Traffic, WaitsForTheLastOfTwoInFront) {
    // The two boxes span 0.2 to 0.8 m either side of the road's middle, both within the zone's
    // half width of 1.2 m.
    GameObject* first = Box("Player", {-15, 1, 0.5f}, {0.6f, 1.8f, 0.6f}, PlayerLayer);
    GameObject* second = Box("Player", {-15, 1, -0.5f}, {0.6f, 1.8f, 0.6f}, PlayerLayer);
    engine_.RunFor(8);
    ASSERT_TRUE(leader->isPaused());
    first->transform().SetPosition({-15, 1, 40});
    // Longer than the wait, so a car that counted from the first departure would be moving by now.
    engine_.RunFor(12);
    EXPECT_LT(MovedOver(leader, 1), 0.05f) << "the second one is still in front";
    second->transform().SetPosition({-15, 1, -40});
    engine_.RunFor(9.5);
    EXPECT_LT(MovedOver(leader, 0.3), 0.05f);
    engine_.RunFor(0.5);
    EXPECT_GT(MovedOver(leader, 2), 2.0f);
}

TEST_F(Traffic, SomethingInFrontThatIsSwitchedOffCountsAsGone) {
    GameObject* player = Box("Player", {-15, 1, 0}, {0.6f, 1.8f, 0.6f}, PlayerLayer);
    engine_.RunFor(8);
    ASSERT_TRUE(leader->isPaused());
    player->SetActive(false); // the player got into a van, say
    // Switching the object off starts the same wait as walking away does.
    engine_.RunFor(9.5);
    EXPECT_LT(MovedOver(leader, 0.3), 0.05f);
    engine_.RunFor(0.5);
    EXPECT_GT(MovedOver(leader, 2), 2.0f);
}

TEST_F(Traffic, ColliderOnAnotherLayerDoesNotStopIt) {
    Box("Litter", {-15, 0.5f, 0}, {0.4f, 0.4f, 0.4f}, 0)->GetComponent<BoxCollider>()->SetIsTrigger(true);
    engine_.RunFor(5);
    EXPECT_FALSE(leader->isPaused());
    // The box lies at -15 on the car's path, so being past -12 shows that it drove through.
    EXPECT_GT(X(leader), -12.0f);
}

} // namespace
} // namespace convoytest
