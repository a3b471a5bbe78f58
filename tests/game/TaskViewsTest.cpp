/*
 * Runs the camera fly-through and parachute tasks against a small copy of the gameplay scene and
 * checks where things are after a known number of frames. The fixture links a game controller, a
 * roster with one camera player and a vehicle camera. A fly-through moves the roster's rig along
 * waypoints and shows its end by putting the vehicle camera back to smooth following. A parachute
 * task takes the vehicle camera for its viewpoint and its landing, then gives it back when the
 * jumper is switched off. Both builders return inactive objects, so a test can change settings
 * before activation starts the task.
 */
#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/missions/CameraViewTaskController.h"
#include "game/missions/GameController.h"
#include "game/missions/ParachuteController.h"
#include "game/world/CameraPlayerController.h"
#include "game/world/PlayerConfig.h"
#include "game/world/PlayerController.h"
#include "kits/vehicle/VehicleCameraController.h"
#include "kits/vehicle/VehicleViewConfig.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Distances and times below follow from this step: at 5 m/s the rig covers 0.1 m a frame, and 100
// frames last 2 s.
constexpr double kDt = 0.02;

// The pieces of the gameplay scene that a view task touches: the game controller, the roster with
// its camera rig, the vehicle camera. The task itself is built by each test.
class TaskViewsTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject* rig = nullptr;
    kits::VehicleCameraController* vehicleCamera = nullptr;
    game::GameController* game = nullptr;

    TaskViewsTest() {
        GameObject* cameraObject = GameObject::Create("Vehicle Camera");
        vehicleCamera = cameraObject->AddComponent<kits::VehicleCameraController>();

        GameObject* players = GameObject::Create("Players");
        // The roster is held inactive until the game controller knows both it and the vehicle
        // camera. The single frame at the end lets the components start before a test adds its
        // task.
        players->SetActive(false);
        auto* roster = players->AddComponent<game::PlayerController>();
        rig = GameObject::Create("Camera Rig", &players->transform());
        rig->SetActive(false);
        // Cameras are chosen by child index, so they are created before anything else under the
        // rig. All three start off, which makes it visible which one a task turns on.
        for (const char* name : {"Camera 1", "Camera 2", "Camera 3"})
            GameObject::Create(name, &rig->transform())->SetActive(false);
        rig->AddComponent<game::CameraPlayerController>();
        // The kinematic body and the unit box let the rig set off trigger zones while its motion
        // stays under the task's control.
        auto* body = rig->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        rig->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
        roster->Vehicles.push_back({});
        roster->Vehicles[0].m_playerName = game::PlayerName::CameraPlayer;
        roster->Vehicles[0].VehicleObject = rig;

        GameObject* gameObject = GameObject::Create("GameController");
        game = gameObject->AddComponent<game::GameController>();
        game->m_playerController = roster;
        game->vehicleCamera = vehicleCamera;
        players->SetActive(true);
        Step(1);
    }

    void Step(int frames = 1) { engine.RunFrames(frames, kDt); }
    // The end of a fly-through is read from the camera mode. A test that waits for it should start
    // from another mode, or the answer may be true before the task has run.
    bool Done() const { return vehicleCamera->mode == kits::VehicleCameraController::SmoothFollow; }
};

// A camera-view task with its waypoints along +z, a start point at the origin.
struct FlyTask {
    GameObject* task;
    game::CameraViewTaskController* view;
    std::vector<GameObject*> points;
};

FlyTask MakeFlyTask(std::vector<float> zs, float speed, float stoppingDistance = 0, int cameraId = 1) {
    GameObject* task = GameObject::Create("A-CameraViewTask");
    task->SetActive(false);
    // The start point has to be the first child and the path the second. Objects added to the task
    // later come after them and leave this order alone.
    GameObject::Create("Start", &task->transform());
    GameObject* path = GameObject::Create("Path", &task->transform());
    FlyTask f{task, nullptr, {}};
    for (float z : zs) {
        GameObject* p = GameObject::Create("Point", &path->transform());
        p->transform().SetPosition({0, 0, z});
        f.points.push_back(p);
    }
    auto* config = task->AddComponent<game::PlayerConfig>();
    config->m_playerName = game::PlayerName::CameraPlayer;
    config->hasPlayerStartingPoint = true;
    config->shouldShowText = false;
    f.view = task->AddComponent<game::CameraViewTaskController>();
    f.view->speed = speed;
    f.view->stoppingDistance = stoppingDistance;
    f.view->taskCompleteTime = 2;
    // This is an index from zero: the default of 1 selects the rig's middle camera.
    f.view->cameraObjectId = cameraId;
    return f;
}

TEST_F(TaskViewsTest, TheFlyThroughShowsItsCameraAndEndsTheSetTimeAfterTheLastWaypoint) {
    // Fixed differs from the mode Done looks for, so Done turning true means the task changed it.
    vehicleCamera->mode = kits::VehicleCameraController::Fixed;
    FlyTask f = MakeFlyTask({5, 10}, 10);
    f.task->SetActive(true);
    EXPECT_TRUE(rig->activeInHierarchy());
    EXPECT_FALSE(rig->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_TRUE(rig->transform().GetChild(1)->gameObject().activeSelf()) << "the task's own camera";
    EXPECT_FALSE(rig->transform().GetChild(2)->gameObject().activeSelf());

    double reached = -1, ended = -1;
    // The run should take about 1 s of flight and 2 s of waiting, roughly 150 frames. The cap of
    // 400 frames, 8 s, ends the loop if the task never finishes.
    for (int i = 0; i < 400 && ended < 0; ++i) {
        Step(1);
        const double now = (i + 1) * kDt;
        // The index moves on by one with each waypoint passed, so with two waypoints the value 2
        // is one past the last.
        if (reached < 0 && f.view->currentPath == 2) reached = now;
        if (Done()) ended = now;
    }
    // Stops the test when the waypoints were not passed, since the timings below would otherwise
    // be worked out from the -1 marker.
    ASSERT_GT(reached, 0) << "the rig passes both waypoints";
    EXPECT_NEAR(rig->transform().position().z, 10.0f, 1.0f);
    EXPECT_NEAR(reached, 1.0, 0.15) << "10 m at 10 m/s";
    EXPECT_NEAR(ended - reached, 2.0, 0.1) << "ends taskCompleteTime after the last waypoint";
}

TEST_F(TaskViewsTest, TheFlyThroughTurnsTowardItsWaypoint) {
    FlyTask f = MakeFlyTask({-20}, 1);
    f.view->rotationSpeed = 5;
    f.task->SetActive(true);
    // In 2 s at 1 m/s the rig goes about 2 m, so the waypoint at -20 is still far off and the turn
    // is seen in mid-flight.
    Step(100);
    EXPECT_LT(rig->transform().forward().z, -0.9f) << "faces down -z after a while";
}

struct StopCase {
    const char* name;
    float stoppingDistance;
    bool passes;
};
// GoogleTest finds this through the parameter's namespace and prints the case name in place of raw
// bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StoppingDistance : public TaskViewsTest, public ::testing::WithParamInterface<StopCase> {};

// A waypoint counts when the distance, cut to whole metres, equals stoppingDistance. With 2 the
// switch comes once the distance falls below 3, say at 2.9, hence the range from 2 up to 3. With
// 1.5 no whole number can match, so the rig goes on to the waypoint and stays. At 0.1 m a frame
// the rig cannot jump over a band one metre wide.
TEST_P(StoppingDistance, AWaypointCountsWhenTheWholeDistanceMatches) {
    FlyTask f = MakeFlyTask({10, 30}, 5, GetParam().stoppingDistance);
    f.task->SetActive(true);
    float distanceWhenPassed = -1;
    // 300 frames are 6 s, while the first waypoint is reached after 2 s. A case that does not
    // switch therefore has ample time to show it.
    for (int i = 0; i < 300 && distanceWhenPassed < 0; ++i) {
        Step(1);
        if (f.view->currentPath >= 1)
            distanceWhenPassed = Vector3::Distance(rig->transform().position(), f.points[0]->transform().position());
    }
    if (GetParam().passes) {
        EXPECT_GE(distanceWhenPassed, GetParam().stoppingDistance);
        EXPECT_LT(distanceWhenPassed, GetParam().stoppingDistance + 1);
    } else {
        EXPECT_LT(distanceWhenPassed, 0) << "never switches";
        EXPECT_NEAR(rig->transform().position().z, 10, 0.01f) << "waits at the first waypoint";
    }
}

// The function gives each case its name in the test list, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, StoppingDistance,
                         ::testing::Values(StopCase{"AtTheWaypoint", 0, true}, StopCase{"TwoShort", 2, true},
                                           StopCase{"NotWhole", 1.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A speed zone on the path, under the task like the waypoints.
game::ChangeCameraViewSpeed* Zone(FlyTask& f, float z, float speed, float keepFor) {
    // Being the task's third child, the zone leaves the places of Start and Path unchanged.
    GameObject* zone = GameObject::Create("Zone", &f.task->transform());
    zone->SetTag("SpeedCheck");
    zone->transform().SetPosition({0, 0, z});
    auto* box = zone->AddComponent<BoxCollider>();
    // One metre deep along the path, the box reaches half a metre before z. The rig's own box adds
    // another half, so contact begins when the rig is about 1 m short of z.
    box->SetSize({4, 4, 1});
    box->SetIsTrigger(true);
    auto* change = zone->AddComponent<game::ChangeCameraViewSpeed>();
    change->speed = speed;
    change->keepSpeedForTime = keepFor;
    return change;
}

TEST_F(TaskViewsTest, ASpeedZoneChangesThePaceForItsTimeThenPutsItBack) {
    FlyTask f = MakeFlyTask({40}, 4);
    // Contact comes at about 3 m, after 0.75 s at 4 m/s. The speed of 1 then holds for 3 s, until
    // about 3.75 s. The checks at 1.5 s and 4.5 s fall well inside and well after that time.
    Zone(f, 4, 1, 3);
    f.task->SetActive(true);
    Step(75); // 1.5 s: through the zone at 4 m
    EXPECT_FLOAT_EQ(f.view->speed, 1);
    Step(150); // 3 s more
    EXPECT_FLOAT_EQ(f.view->speed, 4) << "the previous speed is back";
}

TEST_F(TaskViewsTest, AZoneThatStopsTheCameraHoldsItUntilTheSpeedReturns) {
    FlyTask f = MakeFlyTask({40}, 4);
    // A speed of 0 with a time of -1 sets no moment for the speed to come back within this test.
    // The rig stops near 3 m, far from its waypoint at 40, so neither the index nor the end of the
    // task may move.
    Zone(f, 4, 0, -1);
    f.task->SetActive(true);
    Step(100);
    const float held = rig->transform().position().z;
    Step(100);
    EXPECT_FLOAT_EQ(rig->transform().position().z, held);
    EXPECT_EQ(f.view->currentPath, 0);
    EXPECT_FALSE(Done());
}

// A parachutist high above the destination, with a short landing clip.
struct Chute {
    GameObject* jumper;
    game::ParachuteController* chute;
    GameObject* destination;
};

Chute MakeChute(float height, float clipLength) {
    GameObject* destination = GameObject::Create("Landing");
    // Seen from above, the spot is 5 m from the jumper's start at the origin (3 and 4 along the
    // axes), so the glide has to cover ground as well as height.
    destination->transform().SetPosition({3, 0, 4});
    GameObject* view = GameObject::Create("View");
    view->transform().SetPosition({0, 30, -10});
    GameObject* jumper = GameObject::Create("Parachutist");
    jumper->SetActive(false);
    jumper->transform().SetPosition({0, height, 0});
    GameObject* figure = GameObject::Create("Figure", &jumper->transform());
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Land";
    clip->wrapMode = WrapMode::Once;
    auto& t = clip->AddTrack(AnimationTrack::Kind::Position);
    // Curve 1 is the height: the figure sinks half a metre over the clip. The clip moves the child
    // figure and not the jumper, so the jumper's own position can be compared while it plays.
    t.curves[1].AddKey(0, 0);
    t.curves[1].AddKey(clipLength, -0.5f);
    // Called after both keys are in, so the clip's length reaches the last one.
    clip->RecalculateLength();
    auto* anim = figure->AddComponent<Animation>();
    // Playback is left to the landing, so the clip does not start merely because the jumper
    // becomes active.
    anim->playAutomatically = false;
    anim->clip = clip;
    anim->AddClip(clip);
    auto* chute = jumper->AddComponent<game::ParachuteController>();
    chute->destinationPoint = &destination->transform();
    chute->fpView = &view->transform();
    return {jumper, chute, destination};
}

TEST_F(TaskViewsTest, TheParachutistGlidesToTheSpotLandsAndTheFollowCameraComesBack) {
    Chute c = MakeChute(20, 1);
    c.jumper->SetActive(true);
    Step(1);
    EXPECT_EQ(vehicleCamera->target.get(), &c.chute->fpView.get()->transform()) << "watched from the viewpoint";
    // 200 frames give the glide and the start of the landing 4 s. The vehicle camera stays
    // disabled from then until the jumper is switched off, and it must come back in that same
    // call, with no frame in between.
    Step(200);
    EXPECT_LT(Vector3::Distance(c.jumper->transform().position(), c.destination->transform().position()), 0.01f);
    EXPECT_FALSE(vehicleCamera->enabled()) << "the landing has the camera";
    c.jumper->SetActive(false); // the task ends
    EXPECT_TRUE(vehicleCamera->enabled());
}

TEST_F(TaskViewsTest, AViewpointWithViewSettingsIsChasedWithThemFromWhateverModeTheCameraWasIn) {
    Chute c = MakeChute(20, 1);
    auto* view = c.chute->fpView->gameObject().AddComponent<kits::VehicleViewConfig>();
    view->mode = kits::VehicleCameraController::SmoothFollow;
    view->viewDistance = 7;
    // Starting from another mode shows that the viewpoint's settings replace the mode, rather than
    // happening to agree with it.
    vehicleCamera->mode = kits::VehicleCameraController::Fixed; // as a camera player leaves it
    c.jumper->SetActive(true);
    Step(1);
    EXPECT_EQ(vehicleCamera->mode, kits::VehicleCameraController::SmoothFollow);
    EXPECT_EQ(vehicleCamera->target.get(), &c.chute->fpView->transform());
    EXPECT_EQ(vehicleCamera->viewConfig(), view) << "its distances apply";
}

TEST_F(TaskViewsTest, AStartedLandingComesDownWhereItIs) {
    Chute c = MakeChute(20, 0.5f);
    c.jumper->SetActive(true);
    Step(5);
    c.chute->startLanding();
    const Vector3 at = c.jumper->transform().position();
    // These 0.4 s are shorter than the 0.5 s clip, so the landing is still playing when the
    // position is compared. After only 0.1 s of gliding, an unchanged position means that the
    // descent has stopped.
    Step(20);
    EXPECT_EQ(c.jumper->transform().position(), at);
    EXPECT_FALSE(vehicleCamera->enabled());
}

TEST_F(TaskViewsTest, ALoopingLandingClipStillEnds) {
    Chute c = MakeChute(0, 0.5f);
    // With jumper and destination both at the origin, nothing is left to glide and the landing can
    // begin at once.
    c.destination->transform().SetPosition({0, 0, 0});
    // The search includes inactive objects because the jumper has not been switched on yet.
    c.jumper->GetComponentInChildren<Animation>(true)->clip->wrapMode = WrapMode::Loop;
    c.jumper->SetActive(true);
    // A looping clip has no end of its own, so the landing must finish by elapsed time. 2 s is
    // four times the clip's length.
    Step(100); // past the clip's length and the grace after it
    const Vector3 camera = vehicleCamera->transform().position();
    Step(20);
    EXPECT_EQ(vehicleCamera->transform().position(), camera) << "the landing view has stopped chasing the clip";
}

} // namespace
