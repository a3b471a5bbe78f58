/*
 * Plays the armoured-van battle on the small square route of ConvoyWorld, from the hand-over to
 * the death of the last robber, and checks the choice of waypoints on bare routes. The battle
 * tests add a battle task, start the level, let the driving timer run out so that the AI van
 * replaces the driven one, and call StartAttack as the pop-up's button would. After that they let
 * simulated time pass and read the van, its list of robbers, the rider and the HUD. The route
 * tests need no battle: they fill the fields of a van controller and call its methods directly.
 */
#include "ConvoyWorld.h"
#include "TestPlayerHealth.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "game/fps/ArmouredRigidbody.h"
#include "game/missions/DrivingTaskController.h"
#include "game/missions/GameController.h"
#include "game/world/ArmouredVanController.h"
#include "game/world/EnemyVehicleAttack.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "game/world/PlayerController.h"
#include "game/world/VanController.h"

#include <cmath>

using namespace engine;
using game::ArmouredVanController;

namespace convoytest {
namespace {

float Yaw(const Transform& t) { return t.eulerAngles().y; }

// A null entry becomes -1, a value that no expected list holds, so a destroyed robber still in the
// list fails the comparison instead of crashing the test.
std::vector<float> StoppingDistances(const ArmouredVanController& van) {
    std::vector<float> out;
    for (NavMeshAgent* a : van.enemyAgents)
        out.push_back(a ? a->stoppingDistance : -1);
    return out;
}

class Convoy : public ConvoyWorld {
protected:
    // Drives the hand-over through the driving task and starts the attack as the pop-up's button does.
    void HandOverAndAttack() {
        AddBattleTask(1);
        Start();
        // The task's timer is 1 s, so the AI van has taken over by now with 0.2 s to spare.
        Seconds(1.2);
        ASSERT_TRUE(aiVan->activeInHierarchy());
        ASSERT_TRUE(convoy->CallOperation("StartAttack"));
    }
    game::EnemyVehicleCharacterDamage& Health(int robber) {
        return *robbers[robber]->GetComponent<game::EnemyVehicleCharacterDamage>();
    }
};

TEST_F(Convoy, HandOverPutsTheArmouredVanAtTheDrivenVansSpotAndTheShooterOnItsRoof) {
    AddBattleTask(2);
    Start();
    // An odd place and a heading of 37 degrees, so that the comparison below cannot succeed just
    // because both vans stand in their starting pose.
    van->transform().SetPositionAndRotation({12, 0.8f, 18}, Quaternion::Euler(0, 37, 0));
    Seconds(1);
    const Vector3 spot = van->transform().position();
    const float heading = Yaw(van->transform());
    EXPECT_FALSE(aiVan->activeInHierarchy());
    // Together with the second above this makes 2.1 s, just past the 2 s timer; the AI van was
    // still off at 1 s.
    Seconds(1.1);

    EXPECT_FALSE(van->activeInHierarchy());
    ASSERT_TRUE(aiVan->activeInHierarchy());
    EXPECT_EQ(aiVan->transform().parent(), van->transform().parent());
    EXPECT_LT(FlatDistance(aiVan->transform().position(), spot), 0.3f);
    EXPECT_NEAR(Yaw(aiVan->transform()), heading, 1.0f);
    EXPECT_TRUE(attackPopUp->activeSelf());
    EXPECT_FALSE(route->activeSelf());
    EXPECT_FALSE(armouredVanPanel->activeSelf()) << "hidden until the shooter is on the van";
    EXPECT_TRUE(convoy->hasInitialized);

    // The pop-up's button.
    ASSERT_TRUE(convoy->CallOperation("StartAttack"));
    Frames(1);
    EXPECT_FALSE(attackPopUp->activeSelf());
    EXPECT_EQ(players->m_player(), rider);
    EXPECT_TRUE(rider->activeInHierarchy());
    EXPECT_TRUE(aiVan->activeInHierarchy()) << "the van stays in play under the shooter";
    EXPECT_EQ(gc->fpsCamera.get(), roofCamera);
    EXPECT_TRUE(roofCamera->activeInHierarchy());
    Seconds(1.1);
    EXPECT_EQ(riderBody->transform().parent(), &roofMount->transform());
    Seconds(3);
    // It rides along: still on the roof point while the van drives.
    EXPECT_GT(FlatDistance(aiVan->transform().position(), spot), 2.0f);
    // The van has moved more than 2 m by now, so a gap under 1 cm means the rider is carried along
    // and was not just placed there once.
    EXPECT_LT(Vector3::Distance(riderBody->transform().position(), roofPoint->transform().position()), 0.01f);
}

TEST_F(Convoy, AShooterWithAMovementBodyRidesTheRoofWithItsCamera) {
    // The rider as the on-foot player is made: a movement body with its camera beside it.
    GameObject* camera = Create("Rider Camera", rider);
    // Any scale but one will do: with the default scale the check for a reset to one would pass
    // even if nothing had reset it.
    camera->transform().SetLocalScale({2, 2, 2});
    auto* body = riderBody->AddComponent<Rigidbody>();
    auto* walker = riderBody->AddComponent<game::ArmouredRigidbody>();
    // The camera is a sibling of the body and would not follow it by parentage; this link is how
    // the walker knows it.
    walker->CameraObj = camera;
    HandOverAndAttack();
    Seconds(1.2);
    EXPECT_EQ(convoy->m_fpsRigidbodyWalker.get(), walker);
    EXPECT_EQ(riderBody->transform().parent(), &roofMount->transform());
    EXPECT_EQ(camera->transform().parent(), &roofMount->transform());
    EXPECT_EQ(camera->transform().localScale(), Vector3::One());
    // With a Rigidbody on the rider, physics could pull him off the moving roof if his position
    // were left free.
    EXPECT_TRUE(HasAny(body->constraints(), RigidbodyConstraints::FreezePosition));
    Seconds(2);
    EXPECT_LT(Vector3::Distance(riderBody->transform().position(), roofPoint->transform().position()), 0.05f)
        << "it stays on the roof while the van drives";
}

// A later task on foot switches the rider off: his body and camera leave the roof for his own
// player object again, free to move, the scene's first-person camera is the walker's again, and the
// van stops.
TEST_F(Convoy, TheRiderSwitchedOffLeavesTheRoofAndTheWalkerGetsTheCameraBack) {
    GameObject* camera = Create("Rider Camera", rider);
    auto* body = riderBody->AddComponent<Rigidbody>();
    auto* walker = riderBody->AddComponent<game::ArmouredRigidbody>();
    walker->CameraObj = camera;
    // Hung under the on-foot shooter, the player object that the switch to FPS turns on below.
    fpsCameraObject->transform().SetParent(&shooter->transform());
    HandOverAndAttack();
    Seconds(1.2);
    ASSERT_EQ(riderBody->transform().parent(), &roofMount->transform());
    // The roof camera has to be the current one first, or the check that the walker's camera
    // returns would prove nothing.
    ASSERT_EQ(gc->fpsCamera.get(), roofCamera);

    players->SetVehicle(game::PlayerName::FPS);
    Frames(2);
    EXPECT_FALSE(rider->activeInHierarchy());
    EXPECT_TRUE(shooter->activeInHierarchy());
    EXPECT_EQ(riderBody->transform().parent(), &rider->transform());
    EXPECT_EQ(camera->transform().parent(), &rider->transform());
    EXPECT_FALSE(HasAny(body->constraints(), RigidbodyConstraints::FreezePosition));
    EXPECT_FALSE(walker->parentState);
    EXPECT_EQ(gc->fpsCamera.get(), fpsCameraObject);
    // The van's part is over: it stops where it is instead of driving its route on.
    const Vector3 left = riderBody->transform().position();
    const Vector3 parked = aiVan->transform().position();
    Seconds(3);
    EXPECT_LT(Vector3::Distance(riderBody->transform().position(), left), 0.01f);
    // ConvoyWorld gives the van 8 m/s and a deceleration of 8 m/s², so braking from full speed
    // takes 8 * 8 / (2 * 8) = 4 m. Driving on for 3 s would take it up to 24 m.
    EXPECT_LT(FlatDistance(aiVan->transform().position(), parked), 5.0f) << "it brakes to a stop";
    const Vector3 stopped = aiVan->transform().position();
    Seconds(2);
    EXPECT_LT(FlatDistance(aiVan->transform().position(), stopped), 0.05f);
}

TEST_F(Convoy, DrivenVanRecordsTheNearerWaypointItPasses) {
    // A timer of 100 s keeps the hand-over out of this test, which is about the driven van alone.
    AddBattleTask(100);
    Start();
    // Drive through waypoint 3 (index 2), then through waypoint 5 (index 4) while 3 is nearer.
    van->transform().SetPosition({30, 0.8f, 0});
    Frames(3);
    EXPECT_EQ(vanController->currentWaypoint, 2);
    EXPECT_EQ(convoy->nextPoint, 2);
    // Waypoint 5 stands at x = 0 and its trigger reaches 4 m to each side, so the van's centre is
    // right at the edge and its own width makes the contact.
    van->transform().SetPosition({4, 0.8f, 30});
    Frames(3);
    EXPECT_EQ(vanController->currentWaypoint, 4);
    EXPECT_EQ(convoy->nextPoint, 4);
}

TEST_F(Convoy, RobbersStopAtStaggeredDistancesClosedUpAsEachDies) {
    HandOverAndAttack();
    Frames(1);
    // The distance belongs to the place in the list: 20 m for the first and 10 m more for each one
    // after. When robber 0 dies, robber 1 moves up from 30 to 20 m and robber 2 from 40 to 30 m.
    EXPECT_EQ(StoppingDistances(*convoy), (std::vector<float>{20, 30, 40}));
    for (GameObject* r : robbers)
        EXPECT_TRUE(r->activeInHierarchy());
    EXPECT_TRUE(robbersParent->transform().IsRoot()) << "the robbers drive on their own";

    Health(0).ApplyDamage(1000);
    // Just over a second is the time these tests allow for the dead to be taken off the list and
    // the others to close up.
    Seconds(1.05);
    EXPECT_EQ(StoppingDistances(*convoy), (std::vector<float>{20, 30}));
    // The dead robber is off the list and gets no more orders from there, so his agent must have
    // been halted as he left it.
    EXPECT_TRUE(robbers[0]->GetComponent<NavMeshAgent>()->isStopped);
    EXPECT_EQ(convoy->enemyAgents[0].get(), robbers[1]->GetComponent<NavMeshAgent>());
    EXPECT_EQ(blinkShown->shown, 0);

    // The two left die in the same second: both leave the list in one pass, the flash shows once.
    Health(2).ApplyDamage(1000);
    // The two are neighbours in the list, so a pass that stepped over the entry after a removed
    // one would leave one of them behind.
    Health(1).ApplyDamage(1000);
    Seconds(1.05);
    EXPECT_TRUE(convoy->enemyAgents.empty());
    EXPECT_EQ(blinkShown->shown, 1);
    // Hidden by hand, so that a second flash would have to show the panel anew and raise the
    // count.
    blinkPanel->SetActive(false); // the flash is over
    Seconds(3);
    EXPECT_EQ(blinkShown->shown, 1);
    EXPECT_TRUE(aiVan->activeInHierarchy()) << "the van drives on";
}

TEST_F(Convoy, ABattleWithoutRobbersEndsInsteadOfWaitingForEver) {
    // Taking the cars from under enemyParent before the level starts leaves the convoy with no
    // robbers to list.
    for (GameObject* r : robbers)
        r->transform().SetParent(nullptr);
    HandOverAndAttack();
    Seconds(0.5);
    EXPECT_EQ(blinkShown->shown, 1);
    blinkPanel->SetActive(false);
    Seconds(2);
    EXPECT_EQ(blinkShown->shown, 1);
}

TEST_F(Convoy, ARobberRemovedFromTheSceneCountsAsDead) {
    HandOverAndAttack();
    Frames(1);
    // Destroyed without any damage, so his health never reports a death and the empty entry itself
    // has to count as one. The robber behind him closes up from 40 to 30 m.
    engine::Destroy(robbers[1]);
    Seconds(1.05);
    EXPECT_EQ(StoppingDistances(*convoy), (std::vector<float>{20, 30}));
}

TEST_F(Convoy, RobbersChaseTheVanAndOpenFireThreeSecondsAfterItSetsOff) {
    HandOverAndAttack();
    // The checks at 2.8 s and, after the next wait, at 3.2 s stand on either side of the 3 s of
    // silence.
    Seconds(2.8);
    for (GameObject* r : robbers) {
        EXPECT_FALSE(r->GetComponent<game::EnemyVehicleAttack>()->enabled());
        // At 8 m/s the van covers 12 m in 1.5 s, so a destination set a moment ago still counts as
        // chasing.
        EXPECT_LT(FlatDistance(r->GetComponent<NavMeshAgent>()->destination(), aiVan->transform().position()), 12.0f);
    }
    EXPECT_TRUE(riderHealth->hits.empty()) << "silent for the first 3 s";
    Seconds(0.4);
    for (GameObject* r : robbers)
        EXPECT_TRUE(r->GetComponent<game::EnemyVehicleAttack>()->enabled());
    Seconds(1);
    EXPECT_FALSE(riderHealth->hits.empty()) << "the rider on the roof is in their line of fire";
}

// ---- the starting waypoint ----

struct StartCase {
    const char* name;
    // The search runs up to but not including nextPoint + range, cut to the route: 2 and 5 give
    // waypoints 0 to 6, 0 and 5 give 0 to 4.
    int nextPoint, range;
    Vector3 van;
    // Degrees about the y axis: 90 faces +x, towards higher waypoints, and 270 faces -x.
    float yaw;
    // The waypoint to drive to, which may be the neighbour of the nearest one. Direction 1 follows
    // the route's order and -1 goes against it.
    int expectedWaypoint, expectedDirection;
};

class StartingWaypoint : public ::testing::TestWithParam<StartCase> {
protected:
    engine::Engine engine_;
};

TEST_P(StartingWaypoint, NearestWithinRangeThenTheWayTheVanFaces) {
    const StartCase& c = GetParam();
    // Ten waypoints 10 m apart along x (their order makes the loop; where they stand does not matter).
    GameObject* routeObject = GameObject::Create("Route");
    for (int i = 0; i < 10; ++i)
        GameObject::Create("W", &routeObject->transform())->transform().SetPosition({10.0f * i, 0, 0});
    GameObject* vanObject = GameObject::Create("Van");
    vanObject->transform().SetPositionAndRotation(c.van, Quaternion::Euler(0, c.yaw, 0));
    auto* van = vanObject->AddComponent<ArmouredVanController>();
    van->waypointManagerParent = &routeObject->transform();
    van->nextPoint = c.nextPoint;
    van->range = c.range;
    // This call also sets the direction, so it has to come before the check of that field.
    EXPECT_EQ(van->getNextPoint(), c.expectedWaypoint);
    EXPECT_EQ(van->direction, c.expectedDirection);
}

// In the clipped case the nearest of waypoints 0 to 4 is 4 at x = 40; the van faces +x, so it
// starts for 5. In the last case 9 at x = 90 lies ahead of the van at x = 88 and 0 lies behind it,
// so it starts for 9 against the order.
INSTANTIATE_TEST_SUITE_P(
    Convoy, StartingWaypoint,
    ::testing::Values(
        // Waypoints 0..6 are searched: 6 is the nearest of them though 9 is nearer; facing +x, 7 is ahead.
        StartCase{"OutsideTheWindowIsNotTaken", 2, 5, {88, 0, 10}, 90, 7, 1},
        StartCase{"WindowClippedAtTheFirstWaypoint", 0, 5, {88, 0, 10}, 90, 5, 1},
        // Facing -x near waypoint 2: 1 lies ahead, so the van drives against the order.
        StartCase{"FacingBackDrivesAgainstTheOrder", 2, 5, {24, 0, 10}, 270, 1, -1},
        // Nothing in the window: the search gives -1 and the van starts from the last or the first.
        StartCase{"NoneInTheWindow", 20, 5, {88, 0, 10}, 90, 9, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConvoyRoute, AgainstTheOrderWaypointZeroLeadsToTheLast) {
    engine::Engine engine;
    GameObject* routeObject = GameObject::Create("Route");
    for (int i = 0; i < 10; ++i)
        GameObject::Create("W", &routeObject->transform());
    auto* van = GameObject::Create("Van")->AddComponent<ArmouredVanController>();
    van->waypointManagerParent = &routeObject->transform();
    van->direction = -1;
    van->currentWaypointIndex = 0;
    van->ChangeDestination();
    EXPECT_EQ(van->currentWaypointIndex, 9);
    // The second call shows that the wrap from 0 to 9 leaves the direction as it was: the van goes
    // on to 8 and not back to 0.
    van->ChangeDestination();
    EXPECT_EQ(van->currentWaypointIndex, 8);
}

TEST(ConvoyRoute, WithoutWaypointsTheVanStaysPut) {
    engine::Engine engine;
    GameObject* routeObject = GameObject::Create("Empty Route");
    auto* van = GameObject::Create("Van")->AddComponent<ArmouredVanController>();
    van->waypointManagerParent = &routeObject->transform();
    EXPECT_EQ(van->getNextPoint(), -1);
    // With no waypoints a wrap by the count would divide by zero, so both calls have to leave the
    // index and the current waypoint untouched.
    van->ChangeDestination();
    van->MoveOnWaypoints();
    EXPECT_EQ(van->currentWaypointIndex, 0);
    EXPECT_FALSE(van->currentWaypoint);
}

} // namespace
} // namespace convoytest
