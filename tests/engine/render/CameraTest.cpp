/*
 * Checks the camera's conversions between world, screen and ray space, and how the engine picks
 * and orders its cameras. Each test gets a fresh engine with one camera on an 800 x 600 screen and
 * a 90 degree view, so the expected pixels can be worked out by hand. The projection tests pose
 * that camera and compare points with known values, or send them there and back. The later tests
 * add more cameras and lights and look at the shared lists behind main(), allCameras() and the
 * render system.
 */
#include "engine/render/Camera.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Draw2D::SetScreenSize({800, 600});
        camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->fieldOfView = 90; // tan(45) = 1 keeps the expected numbers simple
        camera->nearClipPlane = 0.5f;
    }
    // The screen size is set through a static call rather than on the fixture's engine, so it is
    // put back for the tests that run afterwards.
    void TearDown() override { Draw2D::SetScreenSize({1280, 720}); }

    Engine engine;
    Camera* camera = nullptr;
};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST_F(CameraTest, WorldToScreenOfKnownPoints) {
    // 800 x 600: aspect 4/3, so at depth 10 the view spans x in +-13.33 and y in +-10.
    struct Case {
        const char* what;
        // screen.z is the depth in world units, not a value in 0..1.
        Vector3 world, screen;
    } cases[] = {
        {"straight ahead", {0, 0, 10}, {400, 300, 10}},
        {"half way up", {0, 5, 10}, {400, 450, 10}},
        {"half way left", {-20.0f / 3, 0, 10}, {200, 300, 10}},
        {"top right corner", {40.0f / 3, 10, 10}, {800, 600, 10}},
        {"further away, same ray", {0, 10, 20}, {400, 450, 20}},
    };
    // Half way up: y / depth = 5 / 10 = 0.5 of the half height of 300 pixels, so y = 300 + 150 =
    // 450. Screen y grows upwards.
    for (const Case& c : cases)
        ExpectNear(camera->WorldToScreenPoint(c.world), c.screen, 1e-2f, c.what);
}

TEST_F(CameraTest, ScreenToWorldInvertsWorldToScreen) {
    camera->transform().SetPosition({3, 2, -7});
    camera->transform().SetEulerAngles({20, 35, 0});
    for (Vector3 screen : {Vector3{400, 300, 5}, Vector3{10, 590, 12}, Vector3{790, 20, 40}}) {
        // The third screen component says how far in front of the camera the point lies; without
        // it a pixel would stand for a whole ray.
        Vector3 world = camera->ScreenToWorldPoint(screen);
        ExpectNear(camera->WorldToScreenPoint(world), screen, 1e-2f, "round trip");
    }
}

TEST_F(CameraTest, ProjectionFollowsThePose) {
    camera->transform().SetPosition({5, 1, 5});
    camera->transform().SetEulerAngles({0, 90, 0});
    Transform& t = camera->transform();
    ExpectNear(camera->WorldToScreenPoint(t.position() + t.forward() * 8), {400, 300, 8}, 1e-2f, "ahead");
    // One unit sideways at depth 8 is 300 / 8 = 37.5 pixels, so x lands near 437. Only the
    // direction is checked here.
    EXPECT_GT(camera->WorldToScreenPoint(t.position() + t.forward() * 8 + t.right()).x, 400)
        << "right is right";
    EXPECT_GT(camera->WorldToScreenPoint(t.position() + t.forward() * 8 + t.up()).y, 300) << "up is up";
    EXPECT_LT(camera->WorldToScreenPoint(t.position() - t.forward() * 8).z, 0) << "behind has negative depth";
}

TEST_F(CameraTest, ScreenPointToRayPassesThroughThePixel) {
    camera->transform().SetPosition({1, 4, -3});
    camera->transform().SetEulerAngles({30, -20, 0});
    Ray centre = camera->ScreenPointToRay({400, 300, 0});
    ExpectNear(centre.direction, camera->transform().forward(), 1e-4f, "the centre ray looks forward");
    for (Vector3 screen : {Vector3{0, 0, 0}, Vector3{800, 600, 0}, Vector3{123, 456, 0}}) {
        Ray ray = camera->ScreenPointToRay(screen);
        EXPECT_NEAR(ray.direction.Magnitude(), 1.0f, 1e-5f);
        // Two distances along one ray must land on the same pixel; a wrong origin or direction
        // would make them drift apart.
        for (float distance : {1.0f, 25.0f}) {
            Vector3 back = camera->WorldToScreenPoint(ray.GetPoint(distance));
            EXPECT_NEAR(back.x, screen.x, 0.05f);
            EXPECT_NEAR(back.y, screen.y, 0.05f);
        }
        // The ray starts on the near plane.
        EXPECT_NEAR(camera->WorldToScreenPoint(ray.origin).z, camera->nearClipPlane, 1e-3f);
    }
}

TEST_F(CameraTest, ViewportRectangleAndOrthographic) {
    // The rectangle is in fractions of the screen: x = 0.5 * 800 = 400 and width = 0.5 * 800 =
    // 400.
    camera->rect = Rect(0.5f, 0, 0.5f, 1);
    EXPECT_EQ(camera->pixelRect(), Rect(400, 0, 400, 600));
    EXPECT_FLOAT_EQ(camera->aspect(), 400.0f / 600.0f);
    // Screen points stay in whole-screen pixels, so the view's centre is 400 + 400 / 2 = 600 and
    // not 200.
    ExpectNear(camera->WorldToScreenPoint({0, 0, 10}), {600, 300, 10}, 1e-2f, "centre of the right half");

    camera->rect = Rect(0, 0, 1, 1);
    camera->orthographic = true;
    // The size is half the view's height: y = 5 is the top edge, and the right edge is at 5 * 4 /
    // 3 = 6.67.
    camera->orthographicSize = 5;
    // The same size whatever the depth.
    ExpectNear(camera->WorldToScreenPoint({0, 5, 3}), {400, 600, 3}, 1e-2f, "top edge");
    ExpectNear(camera->WorldToScreenPoint({20.0f / 3, 0, 50}), {800, 300, 50}, 1e-2f, "right edge");
    Ray ray = camera->ScreenPointToRay({0, 0, 0});
    ExpectNear(ray.direction, Vector3::Forward(), 1e-5f, "orthographic rays are parallel");
}

TEST_F(CameraTest, DegenerateScreenStillProjects) {
    // With no height, width / height would divide by zero. The aspect falls back to 1 and the
    // projection stays finite.
    Draw2D::SetScreenSize({800, 0});
    Vector3 p = camera->WorldToScreenPoint({1, 1, 10});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_FLOAT_EQ(camera->aspect(), 1.0f);
}

TEST_F(CameraTest, MainIsTheTaggedEnabledCameraElseTheFirst) {
    Camera* second = GameObject::Create("Second")->AddComponent<Camera>();
    // Neither camera is tagged yet, so the one created first wins.
    EXPECT_EQ(Camera::main(), camera);
    second->gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), second);
    second->SetEnabled(false);
    EXPECT_EQ(Camera::main(), camera);
    second->SetEnabled(true);
    // Switching off the whole object rules a camera out just as disabling the component does, tag
    // or no tag.
    second->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, CamerasDrawInDepthOrder) {
    Camera* overlay = GameObject::Create("Weapon")->AddComponent<Camera>();
    Camera* back = GameObject::Create("Sky")->AddComponent<Camera>();
    overlay->depth = 5;
    back->depth = -1;
    // The fixture's camera keeps its default depth and sorts between -1 and 5. Creation order was
    // camera, overlay, back, so the result can't come from that.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{back, camera, overlay}));
}

TEST_F(CameraTest, CamerasAndLightsBeyondTheCapAreRefusedWithAnError) {
    LogCapture log;
    // The fixture's own camera takes one place, so 4 of these are refused: 1 + max + 3 - max.
    for (size_t i = 0; i < RenderSystem::kMaxEnabledCameras + 3; ++i)
        GameObject::Create("Extra " + std::to_string(i))->AddComponent<Camera>();
    EXPECT_EQ(Camera::allCameras().size(), RenderSystem::kMaxEnabledCameras);
    EXPECT_TRUE(log.Contains("cameras are enabled; the one on 'Extra ")) << log.Text();
    for (size_t i = 0; i < RenderSystem::kMaxEnabledLights + 1; ++i)
        GameObject::Create("Lamp")->AddComponent<Light>();
    // No light exists beforehand, so just the last lamp goes over the cap, and it must not appear
    // in the list.
    EXPECT_EQ(RenderSystem::Get().lights().size(), RenderSystem::kMaxEnabledLights);
    EXPECT_TRUE(log.Contains("lights are enabled; the one on 'Lamp' lights nothing")) << log.Text();
}

} // namespace
