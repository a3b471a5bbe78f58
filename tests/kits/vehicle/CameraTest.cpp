/*
 * Checks where VehicleCameraController puts its camera and which way it looks, in its
 * smooth-follow, fixed and orbit modes. The fixture builds a car at the origin and a camera in an
 * Engine of its own; a test then sets fields on the controller, runs frames of a sixtieth of a
 * second and reads the camera's transform back. With lerpTime at 1 the camera reaches its goal in
 * a single frame, so several tests use that to check the goal itself, and smaller values to check
 * the approach. The frame rate tests build their own Engine, because they compare runs with
 * different frame lengths.
 */
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "kits/vehicle/VehicleCameraController.h"
#include "kits/vehicle/VehicleViewConfig.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using namespace kits;

namespace {

// Compares axis by axis, so a failure names the component that is off. The tolerance holds for
// each axis, not for the distance between the points.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class FollowCamera : public ::testing::Test {
protected:
    void SetUp() override {
        // Scripted input is set through static calls and not on the engine member, so it is
        // cleared before and after the test to keep an axis from leaking into the next one.
        Input::ClearScripted();
        target = &GameObject::Create("Car")->transform();
        cam = GameObject::Create("Camera")->AddComponent<VehicleCameraController>();
        cam->target = target;
        // Starts 50 m straight above the car, away from the goals of the modes, so that a camera
        // that moved can be told from one that stayed.
        cam->transform().SetPosition({0, 50, 0});
    }
    void TearDown() override { Input::ClearScripted(); }
    void Frames(int n) { engine.RunFrames(n, 1.0 / 60.0); }
    Transform& camT() { return cam->transform(); }

    Engine engine;
    Transform* target = nullptr;
    VehicleCameraController* cam = nullptr;
};

struct LerpCase {
    const char* name;
    // The share of the remaining way covered in a sixtieth of a second, which is exactly one frame
    // of Frames().
    float lerpTime;
    float expectedFraction; // of the way after one frame
};

// ctest lists the printed parameter beside each case: the name, not the bytes.
void PrintTo(const LerpCase& c, std::ostream* os) { *os << c.name; }

class FixedMode : public FollowCamera, public ::testing::WithParamInterface<LerpCase> {};

TEST_P(FixedMode, MovesTheFractionOfTheWayToTheFixedTargetEachFrame) {
    Transform& spot = GameObject::Create("Spot")->transform();
    // At the camera's own height, so the move is along x alone: with lerpTime 0.05 one frame goes
    // from x = 0 to x = 0.5.
    spot.SetPosition({10, 50, 0});
    spot.SetEulerAngles({0, 90, 0});
    cam->mode = VehicleCameraController::Fixed;
    cam->fixedTarget = &spot;
    cam->lerpTime = GetParam().lerpTime;
    Frames(1);
    ExpectNear(camT().position(), {10 * GetParam().expectedFraction, 50, 0});
}

// The last two cases lie outside 0 to 1: 50000 / 60 is about 833 and must not overshoot the spot,
// and -1 must not push the camera away from it. The lambda makes the case name the end of the
// test's name, so names must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Fractions, FixedMode,
                         ::testing::Values(LerpCase{"WholeWay", 1.0f, 1.0f}, LerpCase{"Half", 0.5f, 0.5f},
                                           LerpCase{"Twentieth", 0.05f, 0.05f},
                                           LerpCase{"LongTimeStaysWhole", 50000.0f / 60.0f, 1.0f},
                                           LerpCase{"NegativeStaysPut", -1.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FollowCamera, FixedModeTakesTheTargetsRotationToo) {
    Transform& spot = GameObject::Create("Spot")->transform();
    spot.SetEulerAngles({0, 90, 0});
    cam->mode = VehicleCameraController::Fixed;
    cam->fixedTarget = &spot;
    cam->lerpTime = 1;
    Frames(1);
    // A yaw of 90 degrees turns forward from +z to +x.
    ExpectNear(camT().forward(), {1, 0, 0});
}

TEST_F(FollowCamera, SmoothFollowSettlesBehindAndAboveLookingAtTheTarget) {
    cam->lerpTime = 0.2f;
    Frames(120);
    ExpectNear(camT().position(), {0, 3.5f, -10}, 0.01f);
    ExpectNear(camT().forward(), Vector3(0, -3.5f, 10).Normalized(), 0.01f);

    // Turned to face +x, the car gets the camera swung round behind it.
    target->SetEulerAngles({0, 90, 0});
    // One frame is enough to show the direction of the swing: x goes negative and z comes up from
    // -10, on the way to (-10, 3.5, 0).
    Frames(1);
    EXPECT_LT(camT().position().x, -0.0f);
    EXPECT_GT(camT().position().z, -10.0f);
    Frames(300);
    ExpectNear(camT().position(), {-10, 3.5f, 0}, 0.05f);
}

TEST_F(FollowCamera, SmoothFollowKeepsItsMinimumDistanceAndHeight) {
    // Both wishes lie below their minimum, so the minimums decide: distance 1 becomes 4 and height
    // -2 becomes 0.5.
    cam->viewDistance = 1;
    cam->viewHeight = -2;
    cam->viewMinDistance = 4;
    cam->viewMinHeight = 0.5f;
    cam->lerpTime = 1;
    Frames(1);
    ExpectNear(camT().position(), {0, 0.5f, -4});
}

TEST_F(FollowCamera, OrbitCirclesTheTargetWithTheOrbitAxes) {
    cam->mode = VehicleCameraController::Orbit;
    // Without pitch the orbit stays level with the target, which makes the starting place (0, 0,
    // -10).
    cam->orbitPitch = 0;
    cam->lerpTime = 1;
    Frames(1);
    ExpectNear(camT().position(), {0, 0, -10});
    Input::SetAxis("Mouse X", 1.0f);
    Frames(45); // 120 degrees per second for 0.75 s
    // The axis keeps its value over frames until it is set again, so it must go back to 0 to stop
    // the turn.
    Input::SetAxis("Mouse X", 0.0f);
    Frames(1);
    Vector3 p = camT().position();
    EXPECT_NEAR(p.Magnitude(), 10.0f, 1e-3f);
    // Angle has no sign, so this checks how far the camera went round, not to which side. The 2
    // degrees leave room for most of one frame's turn, 120 / 60.
    EXPECT_NEAR(Vector3::Angle({0, 0, -1}, p), 90.0f, 2.0f);
    ExpectNear(camT().forward(), (-p).Normalized(), 1e-3f);
}

TEST_F(FollowCamera, NothingToFollowLeavesTheCameraWhereItIs) {
    // With lerpTime at 1 a single frame would carry the camera off if there were any goal, so
    // staying put is a real result. The Fixed part works the same way, since fixedTarget was not
    // set.
    cam->target = nullptr;
    cam->lerpTime = 1;
    Frames(2);
    ExpectNear(camT().position(), {0, 50, 0});
    cam->mode = VehicleCameraController::Fixed;
    Frames(2);
    ExpectNear(camT().position(), {0, 50, 0});
}

TEST_F(FollowCamera, ConfigureTakesTheLookAtPointAndTheMode) {
    GameObject* viewpoint = GameObject::Create("Top", target);
    auto* config = viewpoint->AddComponent<VehicleViewConfig>();
    Transform& point = GameObject::Create("Point", target)->transform();
    config->lookAtPoint = &point;
    config->mode = VehicleCameraController::Fixed;
    cam->Configure(config);
    EXPECT_EQ(cam->target.get(), &point);
    EXPECT_EQ(cam->fixedTarget.get(), &point);
    EXPECT_EQ(cam->mode, VehicleCameraController::Fixed);
    EXPECT_EQ(cam->viewConfig(), config);

    // Without a look-at point the object that holds the configuration stands in for it, both as
    // target and as fixed target.
    config->lookAtPoint = nullptr;
    config->mode = VehicleCameraController::SmoothFollow;
    cam->Configure(config);
    EXPECT_EQ(cam->target.get(), &viewpoint->transform());
    EXPECT_EQ(cam->fixedTarget.get(), &viewpoint->transform());
    EXPECT_EQ(cam->mode, VehicleCameraController::SmoothFollow);

    // The configuration's distances now lead.
    config->viewDistance = 6;
    config->viewHeight = 2;
    cam->lerpTime = 1;
    Frames(1);
    // The viewpoint is a child of the car with no offset, so the distances count from the origin.
    ExpectNear(camT().position(), {0, 2, -6});
    // The same method called by name, with the argument passed as a plain Object pointer in a
    // Value.
    EXPECT_TRUE(cam->CallOperation("Configure", Value(static_cast<Object*>(config))));
}

// A car driving a circle of 40 m at 15 m/s, followed at the rate the town's views use: the camera
// stands at the same place at the same game time whatever the frame rate.
Vector3 CameraAfterCircling(double fps, float seconds) {
    Engine engine;
    Transform* car = &GameObject::Create("Car")->transform();
    auto* cam = GameObject::Create("Camera")->AddComponent<VehicleCameraController>();
    cam->target = car;
    cam->lerpTime = 0.05f;
    cam->viewDamping = 3.0f;
    const int frames = static_cast<int>(std::lround(seconds * fps));
    for (int i = 0; i < frames; ++i) {
        // The car is placed for the end of the frame, so the last frame lands on the same time at
        // any rate: 6 s gives 2.25 radians whether it took 120 frames or 864.
        const float t = float(i + 1) / float(fps);
        const float angle = t * 15.0f / 40.0f; // radians
        car->SetPosition({40.0f * std::sin(angle), 0, 40.0f * std::cos(angle)});
        // On this circle the car moves along +x at angle 0, which is a yaw of 90 degrees, hence
        // the offset.
        car->SetEulerAngles({0, angle * Mathf::Rad2Deg + 90.0f, 0});
        engine.RunFrames(1, 1.0 / fps);
    }
    return cam->transform().position();
}

TEST(FollowCameraRate, TheSameGameTimeGivesTheSameViewAtAnyFrameRate) {
    const Vector3 at60 = CameraAfterCircling(60, 6.0f);
    for (double fps : {20.0, 30.0, 144.0}) {
        const Vector3 p = CameraAfterCircling(fps, 6.0f);
        EXPECT_LT((p - at60).Magnitude(), 0.5f) << fps << " fps: " << p.x << ", " << p.y << ", " << p.z;
    }
}

TEST(FollowCameraRate, ApproachCoversTheSameShareOverTheSameTime) {
    for (float f : {0.05f, 0.2f, 0.5f}) {
        // The first argument is the share for one sixtieth of a second, so that step must give it
        // back unchanged.
        const float oneSixtieth = VehicleCameraController::ApproachFraction(f, 1.0f / 60.0f);
        EXPECT_NEAR(oneSixtieth, f, 1e-5f);
        // Two thirtieths of a second leave as much of the way as four sixtieths.
        const float left30 = std::pow(1 - VehicleCameraController::ApproachFraction(f, 1.0f / 30.0f), 2.0f);
        // With f = 0.2, one thirtieth leaves 0.8 * 0.8 = 0.64 of the way, and two leave 0.4096,
        // the same as 0.8 to the fourth power.
        EXPECT_NEAR(left30, std::pow(1 - f, 4.0f), 1e-4f);
    }
    EXPECT_EQ(VehicleCameraController::ApproachFraction(0.3f, 0.0f), 0.0f);
    EXPECT_EQ(VehicleCameraController::ApproachFraction(2.0f, 0.01f), 1.0f);
}

TEST_F(FollowCamera, AWallBehindTheCarPullsTheCameraInFrontOfIt) {
    // A wall 5 m behind the car, across the camera's place 10 m back.
    GameObject* wall = GameObject::Create("Wall");
    // One metre thick around z = -5.5, so the face toward the car is at z = -5.
    wall->transform().SetPosition({0, 2, -5.5f});
    wall->AddComponent<BoxCollider>()->SetSize({20, 10, 1});
    cam->lerpTime = 0.2f;
    Frames(120);
    const Vector3 p = camT().position();
    // The camera has to stop its collision radius short of that face; the next check keeps it from
    // being pulled right into the car.
    EXPECT_GT(p.z, -5.0f + cam->collisionRadius - 0.05f) << "the camera went into the wall";
    EXPECT_LT(p.z, -1.0f);
    // Looking at the car, not at where it would have been.
    ExpectNear(camT().forward(), (-p).Normalized(), 0.01f);

    // With the wall gone it eases back out to its distance.
    engine::Destroy(wall);
    Frames(240);
    ExpectNear(camT().position(), {0, 3.5f, -10}, 0.05f);
}

TEST_F(FollowCamera, TheFollowedCarsOwnBodyNeverBlocksTheView) {
    // A trailer behind the car, across the line to the camera.
    GameObject* trailer = GameObject::Create("Trailer", target);
    // The box reaches from z = -5.5 to -2.5 and from y = -0.5 to 2.5, and the line to the camera
    // passes z = -4 at a height of 1.4. It would block the view if it were not a child of the
    // target.
    trailer->transform().SetLocalPosition({0, 1, -4});
    trailer->AddComponent<BoxCollider>()->SetSize({3, 3, 3});
    cam->lerpTime = 1;
    Frames(2);
    ExpectNear(camT().position(), {0, 3.5f, -10});
}

} // namespace
