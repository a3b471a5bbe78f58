// The on-foot HUD of the yard scene worked by touch: the move stick walks, the look pad turns the
// view, the jump button jumps.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputDevices.h"
#include "engine/render/Draw2D.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/ui/UI.h"
#include "game/fps/ArmouredRigidbody.h"
#include "game/weapons/PlayerWeapons.h"
#include "kits/fps/FirstPersonCamera.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace {

using namespace engine;

// Loads the real yard scene for each test and finds the walker and the camera in it. Touches are
// given in screen pixels, so the tests depend on the screen size set here and on where the scene
// places its controls.
class OnFootHud : public ::testing::Test {
protected:
    void SetUp() override {
        // Drawing and input keep separate screen sizes; both must be 1280 x 720 for a touch to
        // land on the control drawn at that spot.
        Draw2D::SetScreenSize({1280, 720});
        InputDevices::SetScreenSize({1280, 720});
        // The library is installed before ContentLibrary::Current() is asked for the scene's
        // index.
        engine.SetSceneSource(std::make_unique<ContentLibrary>(test::SourceDir() / "content"));
        const int yard = ContentLibrary::Current()->SceneIndex("scenes/yard.json");
        ASSERT_GE(yard, 0);
        ASSERT_TRUE(engine.LoadSceneNow(yard));
        // 60 frames of 1/50 s give the scene 1.2 s to start before its objects are looked up.
        Run(60);
        GameObject* body = GameObject::Find("FPS Player/Player");
        ASSERT_NE(body, nullptr);
        walker = body->GetComponent<game::ArmouredRigidbody>();
        look = GameObject::Find("FPS Player/FPS Camera")->GetComponent<kits::fps::FirstPersonCamera>();
        ASSERT_TRUE(walker && look);
    }
    void Run(int frames) { engine.RunFrames(frames, 1.0 / 50.0); }
    // Screen pixels, origin top left, on a 1280 x 720 screen.
    static void Touch(int id, PointerEvent::Phase phase, Vector2 at) { UI::InjectPointer({phase, id, at, false}); }

    Engine engine;
    // Borrowed from the loaded scene, which the engine holds; do not delete them or use them after
    // another scene is loaded.
    game::ArmouredRigidbody* walker = nullptr;
    kits::fps::FirstPersonCamera* look = nullptr;
};

TEST_F(OnFootHud, TheLookPadTurnsTheView) {
    const float yaw = look->yaw();
    Touch(1, PointerEvent::Phase::Down, {900, 300});
    // The drag covers 100 pixels in ten steps with a frame after each, as a finger would, instead
    // of one jump.
    for (int i = 1; i <= 10; ++i) {
        Touch(1, PointerEvent::Phase::Move, {900.0f + 10.0f * i, 300});
        Run(1);
    }
    Touch(1, PointerEvent::Phase::Up, {1000, 300});
    Run(1);
    // DeltaAngle gives the signed shortest turn, so a yaw that wraps past 360 still counts as a
    // turn to the right.
    EXPECT_GT(Mathf::DeltaAngle(yaw, look->yaw()), 5.0f) << "a drag to the right turns right";
}

TEST_F(OnFootHud, TheJumpButtonJumpsAndTheStickWalks) {
    // JUMP sits at 960..1070 x 570..680.
    Touch(2, PointerEvent::Phase::Down, {1015, 625});
    // Frames run between down and up so that the button is seen held before it is released.
    Run(2);
    Touch(2, PointerEvent::Phase::Up, {1015, 625});
    Run(2);
    EXPECT_TRUE(walker->jumping);
    // 1.6 s for the jump to finish, so the walking check starts on the ground.
    Run(80);
    // The stick (40..250 x 470..680): pushed up, the player walks forward.
    Touch(3, PointerEvent::Phase::Down, {145, 575});
    // Screen y grows downwards, so 575 to 480 is a push up of 95 pixels, close to the pad's half
    // height of 105.
    Touch(3, PointerEvent::Phase::Move, {145, 480});
    Run(10);
    EXPECT_GT(walker->inputY, 0.5f);
    EXPECT_TRUE(walker->moving);
    Touch(3, PointerEvent::Phase::Up, {145, 480});
}

// The panel starts hidden, and the same tap is made twice: the first must show it and the second
// must hide it.
TEST_F(OnFootHud, TheHelpButtonShowsAndHidesTheControls) {
    GameObject* help = GameObject::Find("Yard UI/On Foot Controls/Help");
    ASSERT_NE(help, nullptr);
    Transform* found = help->transform().Find("Panel");
    ASSERT_NE(found, nullptr);
    GameObject* panel = &found->gameObject();
    EXPECT_FALSE(panel->activeSelf());
    // "?" sits at 970..1030 x 145..205.
    for (bool shown : {true, false}) {
        Touch(4, PointerEvent::Phase::Down, {1000, 175});
        Run(2);
        Touch(4, PointerEvent::Phase::Up, {1000, 175});
        Run(2);
        EXPECT_EQ(panel->activeSelf(), shown);
    }
}

// How far above the screen's centre the crosshair's top tick is drawn (3 x 10 pixels, centred on
// the middle column); -1 when it is not drawn.
float TopTickGap() {
    for (const auto& batch : Draw2D::Collect())
        for (const Quad2D& q : batch.quads) {
            const Vector2 c = q.rect.center();
            // Size and column alone would also match a tick below the centre; c.y < 360 keeps the
            // upper one. A tick centred at y 330 gives a gap of 30.
            if (std::fabs(q.rect.width - 3) < 0.5f && std::fabs(q.rect.height - 10) < 0.5f && std::fabs(c.x - 640) < 1 &&
                c.y < 360)
                return 360 - c.y;
        }
    return -1;
}

TEST_F(OnFootHud, TheCrosshairOpensWithTheGunsSpread) {
    auto* weapons = engine::FindObjectOfType<game::PlayerWeapons>();
    ASSERT_NE(weapons, nullptr);
    weapons->SelectWeapon(2); // the MP5, as its HUD button takes it out
    Run(100);
    ASSERT_NE(weapons->current(), nullptr);
    const float hip = TopTickGap();
    // TopTickGap returns -1 when nothing matches, and the later comparisons mean something only
    // against a real hip gap.
    ASSERT_GT(hip, 0) << "the crosshair is drawn";
    Input::SetButton("Zoom", true);
    Run(60);
    const float sights = TopTickGap();
    Input::SetButton("Zoom", false);
    // Aiming is released and given time to open again, so the burst starts from the hip spread.
    Run(60);
    EXPECT_NEAR(TopTickGap(), hip, 0.5f) << "back to the hip";
    Input::SetButton("Fire", true);
    Run(50);
    const float burst = TopTickGap();
    Input::SetButton("Fire", false);
    Run(100);
    const float after = TopTickGap();
    // Drops the scripted buttons so that they do not outlast this test.
    Input::ClearScripted();
    EXPECT_LT(sights, hip - 2) << "down the sights the cone is tighter";
    EXPECT_GT(burst, hip + 5) << "a long burst opens it";
    EXPECT_NEAR(after, hip, 1.0f) << "and it closes once the trigger is let go";
}

} // namespace
