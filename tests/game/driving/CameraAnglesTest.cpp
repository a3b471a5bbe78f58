/*
 * Checks the sequence that slides a front viewpoint between two points, and the follow camera's
 * use of a view configuration. The slide advances 0.02 m a step, so the tests start it by hand and
 * count frames. The viewpoint and both points hang under a moved and turned vehicle, so a mix-up
 * of local and world positions would show.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/world/MyVehicleViewConfig.h"
#include "game/world/VehicleCameraAngles.h"
#include "kits/vehicle/VehicleCameraController.h"

#include <gtest/gtest.h>

using namespace engine;

namespace drivingtest {
namespace {

// A vehicle with a front viewpoint that slides between two points, under a moved parent.
class FrontViewSlide : public ::testing::Test {
protected:
    FrontViewSlide() {
        vehicle = GameObject::Create("Van");
        vehicle->transform().SetPosition({10, 0, -4});
        vehicle->transform().SetEulerAngles({0, 30, 0});
        front = GameObject::Create("Front", &vehicle->transform());
        front->AddComponent<game::MyVehicleViewConfig>();
        start = GameObject::Create("Start", &vehicle->transform());
        end = GameObject::Create("End", &vehicle->transform());
        // The two points differ by 1 m along z, which makes fifty steps of 0.02 m.
        start->transform().SetLocalPosition({0, 1, 2});
        end->transform().SetLocalPosition({0, 1, 3});
        angles = vehicle->AddComponent<game::VehicleCameraAngles>();
        angles->m_cameraAngles.FrontCameraForward = front;
        angles->startTransform = &start->transform();
        angles->endTransform = &end->transform();
    }
    Engine engine_;
    GameObject* vehicle = nullptr;
    GameObject* front = nullptr;
    GameObject* start = nullptr;
    GameObject* end = nullptr;
    game::VehicleCameraAngles* angles = nullptr;
};

TEST_F(FrontViewSlide, OneMetreTakesFiftyFrames) {
    // The first step happens inside StartSequence. After 48 more frames the viewpoint has made 49
    // steps, or 0.98 m, and the next frame brings it to the end. The sequence may need a further
    // frame or two to finish.
    SequenceHandle slide = angles->StartSequence(angles->MoveTransform());
    EXPECT_NEAR(Vector3::Distance(front->transform().position(), start->transform().position()), 0.02f,
                1e-4f);
    engine_.RunFrames(48);
    EXPECT_TRUE(angles->IsRunning(slide));
    engine_.RunFrames(1);
    EXPECT_LT(Vector3::Distance(front->transform().position(), end->transform().position()), 1e-4f);
    engine_.RunFrames(2);
    EXPECT_FALSE(angles->IsRunning(slide));
}

TEST_F(FrontViewSlide, WithoutAnEndNothingMoves) {
    angles->endTransform = nullptr;
    // The viewpoint sits at the vehicle's origin, away from the start point, so even a jump to the
    // start would be noticed.
    const Vector3 before = front->transform().position();
    angles->StartSequence(angles->MoveTransform());
    engine_.RunFrames(3);
    EXPECT_EQ(front->transform().position(), before);
}

TEST(VehicleViewpoints, TheFollowCameraTakesAViewpointAsItIs) {
    Engine engine;
    GameObject* view = GameObject::Create("Back");
    auto* config = view->AddComponent<game::MyVehicleViewConfig>();
    // Set before Configure, as the camera is expected to take its mode from the configuration.
    config->mode = kits::VehicleCameraController::Fixed;
    auto* camera = GameObject::Create("Camera")->AddComponent<kits::VehicleCameraController>();
    camera->Configure(config);
    EXPECT_EQ(camera->mode, kits::VehicleCameraController::Fixed);
    EXPECT_EQ(camera->target.get(), &view->transform());
    // Both targets are the viewpoint's own transform.
    EXPECT_EQ(camera->fixedTarget.get(), &view->transform());
    EXPECT_EQ(camera->viewConfig(), config);
}

} // namespace
} // namespace drivingtest
