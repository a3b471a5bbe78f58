// Pictures for the docs of traffic and the convoy, drawn offscreen from the shipped gameplay scene
// with the scene arranged for the shot. Run with CONVOY_DOCS_PICTURES=<folder>; skipped otherwise.

#include "app/host/Host.h"
#include "app/host/Screenshot.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/serialize/ContentLibrary.h"
#include "game/core/SceneController.h"
#include "game/missions/GameController.h"
#include "game/world/ArmouredVanController.h"
#include "game/world/PlayerController.h"
#include "game/world/VanController.h"
#include "engine/nav/NavMeshAgent.h"
#include "kits/vehicle/VehicleCameraController.h"
#include "kits/vehicle/VehicleViewConfig.h"
#include "kits/waypoints/WaypointMover.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

using namespace engine;

namespace playthrough {
namespace {

std::string ContentDir() { return (test::SourceDir() / "content").string(); }

// Gives the scene's position in the content library's list, the number Options::scene takes, or -1
// when the list lacks it.
int GameplayIndex() {
    ContentLibrary library(ContentDir());
    const auto& scenes = library.scenePaths();
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == "scenes/gameplay.json") return static_cast<int>(i);
    return -1;
}

// Level 1 of the gameplay scene; `arrange` runs after its first frame, `seconds` later the last
// frame is written to `file`.
void Picture(const std::string& file, double seconds, const std::function<void()>& arrange,
             const std::function<void()>& beforeShot = {}) {
    // Declared ahead of the session, so the temporary store outlives it and no picture reads or
    // changes a real player's prefs.
    test::TempDir prefs;
    app::Options options;
    options.headless = true;
    options.contentDir = ContentDir();
    options.scene = GameplayIndex();
    options.prefsDir = prefs.path().string();
    options.screenshotFile = file;
    app::Session session(options);
    // The session opens straight in the gameplay scene without the menus, so the SceneController
    // that carries the level number is made here, before that scene loads.
    session.BeforeFirstScene([](Engine&) {
        auto* sc = GameObject::Create("SceneController")->AddComponent<game::SceneController>();
        sc->currentLevel = 1;
        sc->mainMenuSceneNo = 1;
    });
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;
    app::ScreenshotTaker shot(session);
    shot.UseOffscreenGl();
    const double dt = 1.0 / 60.0;
    // The scene's components get one frame to start, because the arrange callbacks go through
    // GameController::instance and move objects they expect to find.
    session.Frame(dt);
    arrange();
    // Steps are a fixed 1/60 s whatever the real time, so 14 seconds means 840 frames; the cast
    // drops any part of a frame.
    for (int frame = 0; frame < static_cast<int>(seconds / dt); ++frame)
        session.Frame(dt);
    // Prints where the cars, robbers and AI van ended up, a help in choosing positions for a shot.
    if (std::getenv("PICTURE_TRACE")) {
        for (GameObject* root : {GameObject::Find("Traffic/Cars"), GameObject::Find("Robbers")})
            if (root)
                for (Transform* c : root->transform().children())
                    std::printf("%s %.1f %.1f %.1f\n", c->gameObject().name().c_str(), c->position().x, c->position().y, c->position().z);
        if (GameObject* v = GameObject::Find("Players/Armoured Van AI"))
            std::printf("van %.1f %.1f %.1f\n", v->transform().position().x, v->transform().position().y, v->transform().position().z);
    }
    // Comes after the simulated time so that a camera turned here is not carried off by the
    // earlier frames; the one extra frame brings the change into the picture.
    if (beforeShot) {
        beforeShot();
        session.Frame(dt);
    }
    EXPECT_TRUE(shot.Finish());
}

// The object the player controller currently has in hand. It goes through GameController::instance
// unchecked, so call it only once the scene is running.
GameObject* Van() {
    game::PlayerController* players = game::GameController::instance->m_playerController;
    return players->m_player();
}

TEST(DocsPictures, TrafficStopsForThePlayer) {
    // Checked before Picture is called, so an ordinary test run loads no scene for this test.
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    Picture(std::string(dir) + "/traffic-stops.png", 14, [] {
        // The van stands across the westbound lane of Street 5, west of Avenue C, facing the traffic.
        Van()->transform().SetPositionAndRotation({-100, 1, 135}, Quaternion::Euler(0, 90, 0));
    });
}

TEST(DocsPictures, ConvoyUnderWay) {
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    // Shared by the two callbacks: the first sets it and the second reads it, both while Picture
    // still holds the session open.
    game::ArmouredVanController* convoy = nullptr;
    Picture(
        std::string(dir) + "/convoy-under-way.png", 9,
        [&] {
            auto* gc = game::GameController::instance.get();
            gc->VanWaypointManager->SetActive(true);
            GameObject* van = Van();
            // Children count from 0, so the tenth waypoint is index 9, the same number given to
            // both waypoint counters below.
            Transform* tenth = gc->VanWaypointManager->transform().GetChild(9);
            // The offset is in world axes, one unit up and four towards negative z, not turned by
            // the waypoint's rotation.
            van->transform().SetPositionAndRotation(tenth->position() + Vector3(0, 1, -4), tenth->rotation());
            auto* hand = van->GetComponent<game::VanController>();
            convoy = hand->m_armouredVanController;
            // Both counters are set before the hand-over to the AI and the attack, so the drive
            // carries on from where the van was put rather than from an earlier waypoint.
            hand->currentWaypoint = 9;
            convoy->nextPoint = 9;
            hand->ActivateAIVehicle();
            convoy->StartAttack();
        },
        [&] {
            // Looking back from the roof at the robbers' cars on the van's tail.
            Transform* camera = convoy->fpsCamera;
            // Averages the robbers' positions by adding each one's share: two at x 10 and 20 add 5
            // and 10, giving 15. With no agents the loop body, and so the division, never runs.
            Vector3 robbers;
            for (const auto& robber : convoy->enemyAgents)
                robbers = robbers + robber->transform().position() / static_cast<float>(convoy->enemyAgents.size());
            camera->SetRotation(Quaternion::LookRotation(robbers - camera->position()));
        });
}

TEST(DocsPictures, PondInThePark) {
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    Picture(
        std::string(dir) + "/park-pond.png", 6, [] {},
        [] {
            // From the park's south-east lawn over the quad bike to the boat afloat.
            for (auto* rig : Engine::Current().FindObjectsOfType<kits::VehicleCameraController>()) rig->SetEnabled(false);
            GameObject* boat = GameObject::Find("Rowing Boat");
            GameObject* quad = GameObject::Find("Quad Bike");
            // A failed assertion leaves only this lambda; Picture still draws its last frame, but
            // the test is marked failed.
            ASSERT_TRUE(boat && quad);
            // The vehicle camera rigs are disabled above because an active one could move the
            // camera again in the frame drawn next.
            Transform& camera = Camera::main()->transform();
            camera.SetPosition({0, 5, -33});
            const Vector3 between = (boat->transform().position() + quad->transform().position()) * 0.5f;
            camera.SetRotation(Quaternion::LookRotation(between - camera.position()));
        });
}

} // namespace
} // namespace playthrough
