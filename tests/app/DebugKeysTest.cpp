/*
 * Checks that F3 and F4 toggle the collider and nav mesh overlays, by counting the debug lines the
 * renderer receives. The fixture builds a small scene and connects the debug drawing to the render
 * system; the tests then press keys through HandleDebugKey and look at the result. A key press
 * shows in the count only once a frame has run, so the toggle test ticks again after each press.
 */
#include "app/host/DebugKeys.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/DebugLines.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A floor (nav mesh input) and a crate with colliders, seen by a camera, drawn by the null backend.
class DebugKeys : public ::testing::Test {
protected:
    void SetUp() override {
        Draw2D::SetScreenSize({640, 480});
        NavMesh::SetCacheDirectory({});
        auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
        camera->gameObject().SetTag("MainCamera");
        camera->transform().SetPosition({0, 8, -12});
        camera->transform().LookAt(Vector3::Zero());
        GameObject* floor = GameObject::Create("Floor");
        floor->AddComponent<BoxCollider>()->SetSize({20, 0.2f, 20});
        floor->AddComponent<NavMeshSource>();
        GameObject* crate = GameObject::Create("Crate");
        crate->transform().SetPosition({0, 1, 0});
        crate->AddComponent<BoxCollider>();
        app::ConnectDebugDrawing(RenderSystem::Get());
    }

    // The statistic is read after the tick, so it belongs to the frame just run.
    int Submitted() {
        engine.Tick(1.0 / 60);
        return RenderSystem::Get().stats().debugLines;
    }

    // GoogleTest makes a new fixture for each test, so the engine exists before SetUp creates
    // objects and goes away with the test.
    Engine engine;
};

TEST_F(DebugKeys, F3AndF4SwitchCollidersAndTheNavMeshIntoTheRenderer) {
    EXPECT_EQ(Submitted(), 0) << "both overlays start off";
    EXPECT_TRUE(Physics::debugLines().lines().empty()) << "physics collects nothing while nobody looks";

    EXPECT_TRUE(app::HandleDebugKey(KeyCode::F3));
    int colliders = Submitted();
    EXPECT_GE(colliders, 24) << "two boxes of twelve edges";
    EXPECT_EQ(colliders, static_cast<int>(Physics::debugLines().lines().size()))
        << "what physics drew this frame, no more";
    EXPECT_EQ(Submitted(), colliders) << "the same each frame, not piled up";

    EXPECT_TRUE(app::HandleDebugKey(KeyCode::F4));
    int both = Submitted();
    NavDebugLines nav = NavMesh::DebugLines();
    ASSERT_FALSE(nav.mesh.empty()) << "switching the overlay on builds the scene's nav mesh";
    EXPECT_EQ(both, colliders + static_cast<int>(nav.mesh.size() + nav.paths.size()));

    // The second F3 takes away just the collider lines; the nav counts taken above are compared
    // again, as the scene has not been changed.
    EXPECT_TRUE(app::HandleDebugKey(KeyCode::F3));
    EXPECT_EQ(Submitted(), static_cast<int>(nav.mesh.size() + nav.paths.size()));
    EXPECT_FALSE(Physics::debugLines().enabled());

    EXPECT_TRUE(app::HandleDebugKey(KeyCode::F4));
    EXPECT_EQ(Submitted(), 0);
}

TEST_F(DebugKeys, OtherKeysSwitchNothing) {
    for (KeyCode key : {KeyCode::F1, KeyCode::F2, KeyCode::F5, KeyCode::A, KeyCode::Space})
        EXPECT_FALSE(app::HandleDebugKey(key));
    // No frame is run here: the draw state itself must still be inactive.
    EXPECT_FALSE(RenderSystem::Get().debugDraw().active());
}

} // namespace
