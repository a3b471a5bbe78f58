/*
 * Exercises the checkpoints and parking spots of driving tasks and checks what they do to the task
 * list, the map, the pointers and the parking bar. Route builds a task, Start begins the level,
 * and most tests then hand the van's collider to the trigger callbacks themselves, so that the
 * order of events is exact. Progress along a route is held in the static checkPointsCount, which
 * the checkpoints share and which outlives a scene. The angle tests call static functions and need
 * no scene.
 */
#include "DrivingWorld.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/PrefKeys.h"
#include "game/missions/DrivingTaskController.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/MissionCheckPoints.h"
#include "game/missions/ParkingBarLoaded.h"
#include "game/missions/ParkingController.h"
#include "game/world/PlayerConfig.h"
#include "game/world/PlayerController.h"
#include "kits/indicator/OffScreenIndicator.h"
#include "kits/minimap/MiniMap.h"
#include "kits/minimap/MiniMapItem.h"

#include <cmath>

using namespace engine;
using game::ParkingController;

namespace drivingtest {
namespace {

// ---- the angle window ----

struct AngleCase {
    // Yaws in degrees, which may be negative or beyond a full turn.
    float spotYaw, vehicleYaw;
    bool parks;
};

class ParkingAngle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(ParkingAngle, Window) {
    const AngleCase& c = GetParam();
    EXPECT_EQ(ParkingController::IsAligned(c.spotYaw, c.vehicleYaw, 20), c.parks)
        << "spot " << c.spotYaw << ", vehicle " << c.vehicleYaw;
}

// The vehicle has to stand at right angles to the spot's yaw, facing either way: its yaw plus 90
// or plus 270, wrapped, must lie strictly within 20 degrees of the spot's. For a spot at 180, a
// vehicle at 109 gives 199 and parks, while one at 110 gives 200, which is on the bound, and does
// not.
INSTANTIATE_TEST_SUITE_P(Parking, ParkingAngle,
                         ::testing::Values(
                             // The window 330..10 crosses 0: facing one way (a = 355) or the other (g = 355)
                             // parks, the excluded bound (a = 330) does not.
                             AngleCase{350, 265, true}, AngleCase{350, 85, true}, AngleCase{350, 240, false},
                             AngleCase{350, 279, true}, AngleCase{350, 280, false},
                             // A window inside 0..360: 160..200 for a spot at 180.
                             AngleCase{180, 90, true}, AngleCase{180, 270, true}, AngleCase{180, 109, true},
                             AngleCase{180, 110, false}, AngleCase{180, 70, false}, AngleCase{180, -90, true},
                             // Yaws beyond a turn wrap.
                             AngleCase{-10, 265, true}, AngleCase{710, 445, true}),
                         [](const auto& info) {
                             // Test names cannot hold a minus sign or a decimal point, so -90
                             // becomes minus90 and fractions are dropped. Cases that differ only
                             // in a fraction would get the same name.
                             auto n = [](float v) {
                                 return (v < 0 ? "minus" : "") +
                                        std::to_string(static_cast<int>(std::fabs(v)));
                             };
                             return "spot" + n(info.param.spotYaw) + "_van" + n(info.param.vehicleYaw);
                         });

// Results run from 0 up to but not including 360, so 360 and -360 both give 0, and 725 loses two
// turns to give 5.
TEST(ParkingAngle, WrapIntoOneTurn) {
    for (auto [in, out] : std::initializer_list<std::pair<float, float>>{
             {0, 0}, {360, 0}, {370, 10}, {-30, 330}, {-5, 355}, {725, 5}, {-360, 0}})
        EXPECT_FLOAT_EQ(ParkingController::WrapAngle(in), out) << in;
}

// ---- the tasks in a scene ----

class DrivingTask : public DrivingWorld {
protected:
    // A driving task for the van with a three-checkpoint route ending at a spot.
    GameObject* Route(const std::string& name, const std::string& spotTag = "parking") {
        GameObject* task = AddTask(name);
        auto* config = task->AddComponent<game::PlayerConfig>();
        config->m_playerName = game::PlayerName::BankCashVan;
        task->AddComponent<game::DrivingTaskController>();
        GameObject* route = Create("Checkpoints", task);
        // The tag goes into the name only, and "Spot parking" is what some tests look up.
        spot = Create("Spot " + spotTag, task);
        spot->transform().SetPosition({0, 1, 40});
        // With the spot at 90, a van at yaw 0 is aligned, since 0 + 90 falls in the middle of the
        // window.
        spot->transform().SetEulerAngles({0, 90, 0});
        auto* box = spot->AddComponent<BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize({4, 3, 7});
        parking = spot->AddComponent<ParkingController>();
        // A second call makes spot, parking and checkpoints refer to the new task; the earlier one
        // is then reached through the level's task list.
        checkpoints.clear();
        for (int i = 0; i < 3; ++i) {
            GameObject* cp = Create("Checkpoint " + std::to_string(i + 1), route);
            // The checkpoints lie at z = 10, 20 and 30, leading up to the spot at 40.
            cp->transform().SetPosition({0, 1, 10.0f * (i + 1)});
            cp->AddComponent<SphereCollider>()->SetIsTrigger(true);
            auto* m = cp->AddComponent<game::MissionCheckPoints>();
            m->parkingArea = spot;
            m->notification = notification;
            checkpoints.push_back(m);
        }
        return task;
    }
    DrivingTask() {
        notification = Create("Notification", canvasDriving);
        Create("Message", notification)->AddComponent<Text>();
        // Off from the start, so finding it active later means that a checkpoint raised a message.
        notification->SetActive(false);
    }
    Collider& VanCollider() { return *van->GetComponent<BoxCollider>(); }
    std::string Message() const { return notification->transform().GetChild(0)->GetComponent<Text>()->text; }

    GameObject* notification = nullptr;
    GameObject* spot = nullptr;
    ParkingController* parking = nullptr;
    std::vector<game::MissionCheckPoints*> checkpoints;
};

TEST_F(DrivingTask, CheckpointsInOrderShowTheSpot) {
    Route("A-DrivingTask");
    Start();
    EXPECT_FALSE(spot->activeSelf());
    checkpoints[0]->OnTriggerEnter(VanCollider());
    EXPECT_EQ(game::MissionCheckPoints::checkPointsCount, 1);
    // The collider goes off at once, so the same checkpoint cannot be entered again, while the
    // object itself stays for about a second.
    EXPECT_FALSE(checkpoints[0]->GetComponent<SphereCollider>()->enabled());
    EXPECT_TRUE(checkpoints[0]->gameObject().activeSelf());
    engine_.RunFor(1.1);
    EXPECT_FALSE(checkpoints[0]->gameObject().activeSelf());
    checkpoints[1]->OnTriggerEnter(VanCollider());
    checkpoints[2]->OnTriggerEnter(VanCollider());
    EXPECT_TRUE(spot->activeSelf());
    // The last checkpoint puts the count back to 0, ready for another route.
    EXPECT_EQ(game::MissionCheckPoints::checkPointsCount, 0);
    EXPECT_FALSE(notification->activeSelf());
}

TEST_F(DrivingTask, TheNextCheckpointHoldsThePointerAndStartsTheMapsRoute) {
    auto* indicator = Create("Pointers", canvasDriving)->AddComponent<kits::indicator::OffScreenIndicator>();
    // Four entries make 3 the highest index, which is the style number expected below.
    indicator->indicators.resize(4);
    gc->m_OffScreenIndicator = indicator;
    Route("A-DrivingTask");
    Start();
    Frames(1);
    // Lists the checkpoints that hold a pointer. Comparing the whole list also catches a pointer
    // left behind on one already passed.
    auto pointed = [&] {
        std::vector<int> out;
        for (size_t i = 0; i < checkpoints.size(); ++i)
            if (indicator->HasIndicator(&checkpoints[i]->transform())) out.push_back(int(i));
        return out;
    };
    auto* map = gc->miniMap.get();
    EXPECT_EQ(pointed(), std::vector<int>{0});
    EXPECT_EQ(indicator->StyleOf(&checkpoints[0]->transform()), 3);
    // Three checkpoints and the spot. Passed ones drop off the front until only the spot is left.
    ASSERT_EQ(map->route.size(), 4u);
    EXPECT_EQ(map->route.front().get(), &checkpoints[0]->transform());
    EXPECT_EQ(map->route.back().get(), &spot->transform());
    EXPECT_TRUE(checkpoints[0]->GetComponent<kits::minimap::MiniMapItem>()->keepInView);

    checkpoints[0]->OnTriggerEnter(VanCollider());
    Frames(1);
    EXPECT_EQ(pointed(), std::vector<int>{1});
    EXPECT_EQ(map->route.front().get(), &checkpoints[1]->transform());
    EXPECT_FALSE(checkpoints[0]->GetComponent<kits::minimap::MiniMapItem>()->keepInView);

    checkpoints[1]->OnTriggerEnter(VanCollider());
    checkpoints[2]->OnTriggerEnter(VanCollider());
    Frames(1);
    EXPECT_TRUE(pointed().empty());
    ASSERT_EQ(map->route.size(), 1u);
    EXPECT_EQ(map->route.front().get(), &spot->transform());
}

TEST_F(DrivingTask, ASkippedCheckpointShowsTheMessageAndCountsNothing) {
    Route("A-DrivingTask");
    Start();
    checkpoints[0]->OnTriggerEnter(VanCollider());
    // Only one checkpoint has been passed, so the third is refused. Its collider must stay on, or
    // the player could not come back to it.
    checkpoints[2]->OnTriggerEnter(VanCollider());
    EXPECT_TRUE(notification->activeSelf());
    EXPECT_EQ(Message(), "YOU MISSED THE PREVIOUS CHECKPOINT");
    EXPECT_EQ(game::MissionCheckPoints::checkPointsCount, 1);
    EXPECT_TRUE(checkpoints[2]->GetComponent<SphereCollider>()->enabled());
    EXPECT_FALSE(spot->activeSelf());
    // It keeps refusing until the one before it is passed.
    checkpoints[2]->OnTriggerEnter(VanCollider());
    EXPECT_EQ(game::MissionCheckPoints::checkPointsCount, 1);
    checkpoints[1]->OnTriggerEnter(VanCollider());
    checkpoints[2]->OnTriggerEnter(VanCollider());
    EXPECT_TRUE(spot->activeSelf());
}

TEST_F(DrivingTask, RestartingTheLevelStartsTheRouteAgain) {
    Route("A-DrivingTask");
    Start();
    checkpoints[0]->OnTriggerEnter(VanCollider());
    checkpoints[1]->OnTriggerEnter(VanCollider());
    // Makes sure there is progress to lose, so that the 0 after loading proves a reset.
    ASSERT_EQ(game::MissionCheckPoints::checkPointsCount, 2);
    // Restarting reloads the scene.
    engine_.SetSceneSource(std::make_unique<ContentLibrary>(test::Fixture("spine")));
    ASSERT_TRUE(engine_.LoadSceneNow(0));
    // The count is static and does not go away with the old scene's objects, so it has to be reset
    // explicitly.
    EXPECT_EQ(game::MissionCheckPoints::checkPointsCount, 0);
}

TEST_F(DrivingTask, OnlyThePlayerLayerPasses) {
    Route("A-DrivingTask");
    Start();
    GameObject* other = Create("Traffic car");
    auto* box = other->AddComponent<BoxCollider>();
    // The second checkpoint is entered out of order on purpose. The van would get the message
    // here, so its absence shows that the layer is checked before the order.
    checkpoints[1]->OnTriggerEnter(*box);
    EXPECT_FALSE(notification->activeSelf());
    EXPECT_EQ(game::MissionCheckPoints::checkPointsCount, 0);
}

TEST_F(DrivingTask, ReachingTheDestinationOfTheLastTaskCompletesAtOnce) {
    Route("A-DrivingTask");
    Start();
    van->SetTag("Player");
    parking->OnTriggerEnter(VanCollider());
    // With no waiting time, two frames are enough for the level to complete and its three stars to
    // be stored.
    EXPECT_EQ(levels->levelCompleteWaitTime, 0.0f);
    EXPECT_TRUE(levels->m_level.areAllTasksComplete());
    Frames(2);
    EXPECT_EQ(Prefs::GetInt(game::PrefKeys::StarLevel(1)), 3);
}

TEST_F(DrivingTask, AnEarlierDestinationMovesToTheNextTask) {
    Route("A-DrivingTask");
    GameObject* second = Route("B-DrivingTask");
    Start();
    van->SetTag("Player");
    // The second Route call left parking at the later task's spot, so the first one is found
    // through the task list.
    levels->m_level.m_TaskObjects[0]
        ->transform()
        .Find("Spot parking")
        ->GetComponent<ParkingController>()
        ->OnTriggerEnter(VanCollider());
    Frames(1);
    EXPECT_EQ(levels->getCurrentTask(), second);
}

TEST_F(DrivingTask, StandingStillOnTheSpotFillsTheBarInFourteenFramesAndAdvancesOnce) {
    Route("A-DrivingTask");
    AddTask("B-ShootingTask");
    Start();
    // At the spot's centre and at right angles to its yaw, so position, angle and speed all fit.
    van->transform().SetPositionAndRotation({0, 1, 40}, Quaternion::Euler(0, 0, 0));
    ASSERT_TRUE(parking->Accepts(van->transform().position(), 0, 0));
    parking->OnTriggerStay(VanCollider());
    EXPECT_TRUE(parkingBar->activeSelf());
    auto* bar = parkingBar->GetComponent<game::ParkingBarLoaded>();
    EXPECT_TRUE(bar->enabled());
    // A second stay in the same step does nothing more.
    parking->OnTriggerStay(VanCollider());
    // The fill grows by 0.05 a frame: it reads 0.10 after the first and 0.70 after the thirteenth,
    // and the fourteenth completes the task. Had the second stay started another fill, the
    // readings would run ahead of this.
    for (int frame = 1; frame <= 13; ++frame) {
        Frames(1);
        EXPECT_NEAR(fillImage->GetComponent<Image>()->fillAmount, 0.05f * (frame + 1), 1e-4f) << frame;
        EXPECT_EQ(levels->m_level.currentTaskNo, 0) << frame;
    }
    Frames(1);
    EXPECT_EQ(levels->m_level.currentTaskNo, 1);
    EXPECT_FALSE(parkingBar->activeSelf());
    EXPECT_FALSE(bar->enabled());
    // Long enough for a bar that was still running to fill again and advance the task twice.
    Frames(30);
    EXPECT_EQ(levels->m_level.currentTaskNo, 1);
    EXPECT_TRUE(spot == nullptr || !levels->m_level.m_TaskObjects[0]->transform().Find("Spot parking"));
}

TEST_F(DrivingTask, ARollingOrDistantVanDoesNotPark) {
    Route("A-DrivingTask");
    Start();
    const Vector3 centre = spot->transform().position();
    // The speed limit of 0.2 is exclusive, while the distance limit of 3 m below is inclusive.
    EXPECT_FALSE(parking->Accepts(centre, 0, 0.2f));
    EXPECT_TRUE(parking->Accepts(centre, 0, 0.19f));
    EXPECT_TRUE(parking->Accepts(centre + Vector3{3, 0, 0}, 0, 0));
    EXPECT_FALSE(parking->Accepts(centre + Vector3{3.01f, 0, 0}, 0, 0));
    // Above the 0.2 limit, so the stay is refused even though the van is at the centre.
    van->GetComponent<Rigidbody>()->SetVelocity({0.5f, 0, 0});
    van->transform().SetPosition(centre);
    parking->OnTriggerStay(VanCollider());
    EXPECT_FALSE(parkingBar->activeSelf());
}

TEST_F(DrivingTask, WaypointTrackAndTraffic) {
    GameObject* track = Create("VanRoute");
    GameObject* traffic = Create("Traffic");
    // Both objects are handed over before Start, which is expected to switch them off.
    gc->VanWaypointManager = track;
    gc->Traffic = traffic;
    GameObject* task = Route("A-DrivingTask");
    auto* d = task->GetComponent<game::DrivingTaskController>();
    d->shouldBattle = true;
    d->drivingTimer = 0.5f;
    Start();
    EXPECT_FALSE(track->activeSelf());
    EXPECT_FALSE(traffic->activeSelf());
    // The test never assigns this reference, so the task must have found the controller itself.
    EXPECT_EQ(d->m_PlayerController.get(), players);
    // One second runs past the half-second driving timer, so the van is checked after it has
    // elapsed.
    engine_.RunFor(1.0); // no convoy part yet: the van drives on
    EXPECT_TRUE(van->activeSelf());
}

} // namespace
} // namespace drivingtest
