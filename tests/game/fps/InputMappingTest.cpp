/*
 * Checks how raw sticks, triggers, buttons and the D-pad become the values the player code reads.
 * The dead-zone maths is tested as a plain function; the other tests set scripted input, run
 * frames and then read the input component, because its fields change when a frame runs. The last
 * test moves a second object, with an input component of its own, through a crouch trigger.
 */
#include "FootWorld.h"

#include "engine/physics/SphereCollider.h"
#include "game/fps/InputControl.h"
#include "kits/fps/KitPlayer.h"

using namespace foottest;

namespace {

// What lies beyond the zone is stretched back to 0..1: (0.575 - 0.15) / (1 - 0.15) = 0.5. Without
// that the output would jump from 0 to 0.15 at the zone's edge.
TEST(StickDeadZone, NothingInsideThenRescaledToTheEdge) {
    struct Case {
        float deflection, expected;
    };
    const Case cases[] = {{0.0f, 0.0f}, {0.1f, 0.0f}, {0.15f, 0.0f}, {0.575f, 0.5f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        const Vector2 out = game::FirstPersonInput::DeadZone({0.0f, c.deflection}, 0.15f);
        EXPECT_NEAR(out.y, c.expected, 1e-5f) << "deflection " << c.deflection;
        EXPECT_EQ(out.x, 0.0f);
    }
    const Vector2 diagonal = game::FirstPersonInput::DeadZone({0.6f, 0.8f}, 0.15f);
    EXPECT_NEAR(diagonal.x / diagonal.y, 0.75f, 1e-5f) << "the direction is kept";
    // A zone of 1 would make the rescaling divide by 1 - 1 = 0.
    const Vector2 wide = game::FirstPersonInput::DeadZone({0.5f, 0.5f}, 1.0f);
    EXPECT_EQ(wide.x, 0.0f) << "a dead zone of the whole stick reads nothing, not NaN";
}

class Mapping : public FootWorld {
protected:
    void SetUp() override {
        Ground();
        Spawn({0, 0, 0});
    }
};

TEST_F(Mapping, DirectionButtonsCancelAndAddToTheStick) {
    Hold("Left");
    Hold("Right");
    Frames(1);
    EXPECT_EQ(input->moveXButton, 0.0f);
    // With Right released, Left alone gives -1, so the zero before it was a sum and not a lockout.
    Hold("Right", false);
    Frames(1);
    EXPECT_EQ(input->moveX, -1.0f);
    Hold("Left", false);
    Hold("Forward");
    Stick(0.0f, -1.0f);
    Frames(1);
    EXPECT_EQ(input->moveY, 0.0f) << "forward plus a full stick back";
}

TEST_F(Mapping, TriggersCountAboveATenth) {
    // The limit itself does not count as a pull.
    Input::SetAxis("Xbox R Trigger", 0.1f);
    Frames(1);
    EXPECT_FALSE(input->fireHold);
    Input::SetAxis("Xbox R Trigger", 0.11f);
    Input::SetAxis("Xbox L Trigger", 0.5f);
    Frames(1);
    EXPECT_TRUE(input->fireHold);
    EXPECT_TRUE(input->zoomHold);
}

TEST_F(Mapping, LookStickGivesARateThatGrowsWithTheSquare) {
    Input::SetAxis("Joystick Look Y", 1.0f);
    Frames(1);
    const float full = input->lookY;
    EXPECT_NEAR(full, engine::Time::SmoothDeltaTime() * 60.0f, 1e-4f);
    // After the 0.15 dead zone 0.575 becomes 0.5, and 0.5 squared is the 0.25 expected below.
    Input::SetAxis("Joystick Look Y", 0.575f);
    Frames(1);
    EXPECT_NEAR(input->lookY, full * 0.25f, 1e-3f);
    Input::SetAxis("Joystick Look Y", 0.1f);
    Frames(1);
    EXPECT_EQ(input->lookY, 0.0f);
}

TEST_F(Mapping, DpadPressesOnceAndReArmsThroughTheOtherSide) {
    Input::SetAxis("Xbox Dpad X", 1.0f);
    Frames(1);
    EXPECT_TRUE(input->xboxDpadRightPress);
    EXPECT_TRUE(input->xboxDpadRightHold);
    Frames(1);
    EXPECT_FALSE(input->xboxDpadRightPress);
    EXPECT_TRUE(input->xboxDpadRightHold);
    // The axis swings straight from one side to the other, with no frame at 0 in between to reset
    // the latches.
    Input::SetAxis("Xbox Dpad X", -1.0f);
    Frames(1);
    EXPECT_TRUE(input->xboxDpadLeftPress);
    Input::SetAxis("Xbox Dpad X", 1.0f);
    Frames(1);
    EXPECT_TRUE(input->xboxDpadRightPress) << "the right latch was cleared while left was held";
    Input::SetAxis("Xbox Dpad X", 0.0f);
    Frames(1);
    EXPECT_FALSE(input->xboxDpadRightHold || input->xboxDpadLeftHold);
}

TEST_F(Mapping, RestartFreezesInputButLetsGoOfFire) {
    Hold("Fire");
    Hold("Jump");
    Frames(1);
    EXPECT_TRUE(input->fireHold);
    vitals->restarting = true;
    Frames(1);
    EXPECT_FALSE(input->fireHold);
    // Jump is let go during the restart, so a jumpHold that is still true must be the frozen
    // value.
    Hold("Jump", false);
    Frames(1);
    EXPECT_TRUE(input->jumpHold) << "everything else keeps its last value";
}

TEST_F(Mapping, KitMappingCrouchesInACrouchAreaAndStandsOnLeaving) {
    GameObject* rider = GameObject::Create("Rider");
    rider->AddComponent<kits::fps::KitPlayer>();
    auto* kitInput = rider->AddComponent<game::InputControl>();
    rider->AddComponent<SphereCollider>()->SetRadius(0.4f);
    auto* rb = rider->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    rider->transform().SetPosition({10, 1, 0});
    // The cover spans z 4 to 6, and the rider is placed at z 0, 5 and 10: outside, inside and
    // outside again.
    Box("Cover", {10, 1, 5}, {2, 2, 2}, {}, "EnemyCrouchArea")->SetIsTrigger(true);
    Hold("Crouch");
    Frames(2);
    EXPECT_FALSE(kitInput->crouchHold) << "the kit mapping has no crouch button";
    rider->transform().SetPosition({10, 1, 5});
    Frames(2);
    EXPECT_TRUE(kitInput->crouchHold);
    rider->transform().SetPosition({10, 1, 10});
    Frames(2);
    EXPECT_FALSE(kitInput->crouchHold);
}

} // namespace
