#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "kits/vehicle/VehicleCameraController.h"
#include "kits/vehicle/VehicleViewConfig.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace kits;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class FollowCamera : public ::testing::Test {
protected:
    void SetUp() override {
        Input::ClearScripted();
        target = &GameObject::Create("Car")->transform();
        cam = GameObject::Create("Camera")->AddComponent<VehicleCameraController>();
        cam->target = target;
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
    float lerpTime;
    float expectedFraction; // of the way after one frame
};

// ctest lists the printed parameter beside each case: the name, not the bytes.
void PrintTo(const LerpCase& c, std::ostream* os) { *os << c.name; }

class FixedMode : public FollowCamera, public ::testing::WithParamInterface<LerpCase> {};

TEST_P(FixedMode, MovesTheFractionOfTheWayToTheFixedTargetEachFrame) {
    Transform& spot = GameObject::Create("Spot")->transform();
    spot.SetPosition({10, 50, 0});
    spot.SetEulerAngles({0, 90, 0});
    cam->mode = VehicleCameraController::Fixed;
    cam->fixedTarget = &spot;
    cam->lerpTime = GetParam().lerpTime;
    Frames(1);
    ExpectNear(camT().position(), {10 * GetParam().expectedFraction, 50, 0});
}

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
    ExpectNear(camT().forward(), {1, 0, 0});
}

TEST_F(FollowCamera, SmoothFollowSettlesBehindAndAboveLookingAtTheTarget) {
    cam->lerpTime = 0.2f;
    Frames(120);
    ExpectNear(camT().position(), {0, 3.5f, -10}, 0.01f);
    ExpectNear(camT().forward(), Vector3(0, -3.5f, 10).Normalized(), 0.01f);

    // Turned to face +x, the car gets the camera swung round behind it.
    target->SetEulerAngles({0, 90, 0});
    Frames(1);
    EXPECT_LT(camT().position().x, -0.0f);
    EXPECT_GT(camT().position().z, -10.0f);
    Frames(300);
    ExpectNear(camT().position(), {-10, 3.5f, 0}, 0.05f);
}

TEST_F(FollowCamera, SmoothFollowKeepsItsMinimumDistanceAndHeight) {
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
    cam->orbitPitch = 0;
    cam->lerpTime = 1;
    Frames(1);
    ExpectNear(camT().position(), {0, 0, -10});
    Input::SetAxis("Mouse X", 1.0f);
    Frames(45); // 120 degrees per second for 0.75 s
    Input::SetAxis("Mouse X", 0.0f);
    Frames(1);
    Vector3 p = camT().position();
    EXPECT_NEAR(p.Magnitude(), 10.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Angle({0, 0, -1}, p), 90.0f, 2.0f);
    ExpectNear(camT().forward(), (-p).Normalized(), 1e-3f);
}

TEST_F(FollowCamera, NothingToFollowLeavesTheCameraWhereItIs) {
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
    ExpectNear(camT().position(), {0, 2, -6});
    EXPECT_TRUE(cam->CallOperation("Configure", Value(static_cast<Object*>(config))));
}

} // namespace
