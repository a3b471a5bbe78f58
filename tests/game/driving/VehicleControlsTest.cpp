/*
 * Checks how pedals, gear toggle, steering buttons, wheel and tilt become throttle, brake and
 * steer values on the vehicle input. Drive stores the steering mode, adds one van task and starts
 * the scene. The tests then call the controller's handlers directly, as the on-screen controls
 * would, and step frames. Throttle and button steering move by 0.1 a frame, so expected values
 * follow from counting frames, while the brake responds within the call. Hiding a control's panel
 * counts as letting go of it.
 */
#include "DrivingWorld.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputDevices.h"
#include "game/core/SceneController.h"
#include "game/world/MyVehicleController.h"
#include "game/world/PlayerConfig.h"
#include "kits/touch/SteeringWheel.h"
#include "kits/vehicle/VehicleController.h"
#include "kits/vehicle/VehicleStandardInput.h"

using namespace engine;
using game::SteeringMode;

namespace drivingtest {
namespace {

// The first task drives the cash van, so the driving controls have a target.
class VehicleControls : public DrivingWorld {
protected:
    // The mode is written before Start so that the first frame already shows the right panel.
    void Drive(SteeringMode mode = SteeringMode::Wheel) {
        sceneController->CurrentSteeringMode = static_cast<int>(mode);
        AddTask("A-DrivingTask")->AddComponent<game::PlayerConfig>()->m_playerName =
            game::PlayerName::BankCashVan;
        Start();
        // The controls only feed a vehicle that is targeted, so a missing target is reported here
        // and not as a puzzling value later.
        ASSERT_EQ(input->target(), vanVehicle);
    }
};

// Frame 1 gives 0.1, frame 4 gives 0.4 and frame 10 reaches 1.0. Release has no ramp: one frame
// later the throttle is exactly 0.
TEST_F(VehicleControls, ThrottleRampsOverTenFramesAndDropsAtOnce) {
    Drive();
    driving->Race(true);
    for (int frame = 1; frame <= 10; ++frame) {
        Frames(1);
        EXPECT_NEAR(input->forwardThrottle, 0.1f * frame, 1e-4f) << "frame " << frame;
    }
    Frames(5);
    EXPECT_GT(driving->raceValue, 1.0f); // keeps growing; the kit's clamp holds full throttle
    driving->Race(false);
    Frames(1);
    EXPECT_EQ(input->forwardThrottle, 0.0f);
}

// Race(false) is never called; hiding the pedal is enough to drop the throttle built up over three
// frames.
TEST_F(VehicleControls, HiddenPedalGivesNoThrottle) {
    Drive();
    driving->Race(true);
    Frames(3);
    racePedal->SetActive(false);
    Frames(1);
    EXPECT_EQ(input->forwardThrottle, 0.0f);
}

// No frames are run between these calls because the brake value changes at once. Both pressing and
// releasing the race pedal clear it.
TEST_F(VehicleControls, PedalsAndBrake) {
    Drive();
    driving->Brake(true);
    EXPECT_EQ(input->brake, 1.0f);
    driving->Race(true);
    EXPECT_EQ(input->brake, 0.0f);
    driving->Brake(true);
    driving->Race(false);
    EXPECT_EQ(input->brake, 0.0f);
    // Without its pedal on screen the brake cannot be held.
    brakePedal->SetActive(false);
    driving->Brake(true);
    EXPECT_EQ(input->brake, 0.0f);
    // The hand brake is requested on the vehicle itself and works even though the brake pedal is
    // hidden.
    driving->OnBrake();
    EXPECT_TRUE(vanVehicle->handBrakeRequest);
}

// The toggle doesn't reset the growing race value. Four forward frames reach 0.4, then two more in
// reverse carry on to 0.6, while the forward throttle keeps its last 0.4.
TEST_F(VehicleControls, ReverseFeedsTheReverseThrottleAndKeepsTheForwardOne) {
    Drive();
    EXPECT_TRUE(forwardMark->activeSelf());
    EXPECT_FALSE(reverseMark->activeSelf());
    driving->Race(true);
    Frames(4);
    driving->ToggleDirection();
    EXPECT_FALSE(driving->isForward);
    EXPECT_FALSE(forwardMark->activeSelf());
    EXPECT_TRUE(reverseMark->activeSelf());
    Frames(2);
    EXPECT_NEAR(input->forwardThrottle, 0.4f, 1e-4f);
    EXPECT_NEAR(input->reverseThrottle, 0.6f, 1e-4f);
    driving->ToggleDirection();
    EXPECT_TRUE(driving->isForward);
    EXPECT_TRUE(forwardMark->activeSelf());
}

// With the gear panel hidden, the second toggle doesn't return to forward as it does when the
// panel is shown.
TEST_F(VehicleControls, WithoutTheGearPanelTheToggleAlwaysReverses) {
    Drive();
    gearPanel->SetActive(false);
    driving->ToggleDirection();
    EXPECT_FALSE(driving->isForward);
    driving->ToggleDirection();
    EXPECT_FALSE(driving->isForward);
}

TEST_F(VehicleControls, ButtonsRampToFullAndSnapBack) {
    Drive(SteeringMode::Buttons);
    EXPECT_FALSE(wheelPanel->activeSelf());
    EXPECT_TRUE(buttonsPanel->activeSelf());
    driving->ButtonRightSteering(true);
    Frames(1);
    EXPECT_NEAR(input->steer, 0.1f, 1e-4f);
    // Fifteen frames have now passed, more than the ten needed for full lock, so the value must be
    // held at exactly 1.
    Frames(14);
    EXPECT_EQ(input->steer, 1.0f);
    driving->ButtonRightSteering(false);
    Frames(1);
    EXPECT_EQ(input->steer, 0.0f);
    driving->ButtonLeftSteering(true);
    Frames(3);
    EXPECT_NEAR(input->steer, -0.3f, 1e-4f);
    // Both held: right wins.
    driving->ButtonRightSteering(true);
    Frames(1);
    // Right continues from the current value and doesn't restart at 0: -0.3 + 0.1 = -0.2.
    EXPECT_NEAR(input->steer, -0.2f, 1e-4f);
    // Hidden buttons let go.
    buttonsPanel->SetActive(false);
    Frames(1);
    EXPECT_FALSE(driving->isRightButtonPressed);
    EXPECT_FALSE(driving->isLeftButtonPressed);
    EXPECT_EQ(input->steer, 0.0f);
}

// The controller picks up the stored mode while running, so changing the number is enough. Tilt
// needs neither panel, so both go off.
TEST_F(VehicleControls, ChangingTheModeDuringPlaySwapsThePanelsOnTheNextFrame) {
    Drive(SteeringMode::Wheel);
    EXPECT_TRUE(wheelPanel->activeSelf());
    EXPECT_FALSE(buttonsPanel->activeSelf());
    sceneController->CurrentSteeringMode = static_cast<int>(SteeringMode::Buttons);
    Frames(1);
    EXPECT_FALSE(wheelPanel->activeSelf());
    EXPECT_TRUE(buttonsPanel->activeSelf());
    sceneController->CurrentSteeringMode = static_cast<int>(SteeringMode::Tilt);
    Frames(1);
    EXPECT_FALSE(wheelPanel->activeSelf());
    EXPECT_FALSE(buttonsPanel->activeSelf());
}

// The steer is compared with the wheel's axis after the frame, not with a fixed number, because
// the released wheel is already turning back.
TEST_F(VehicleControls, WheelModeHidesTheWheelAndSteersStraight) {
    Drive(SteeringMode::Wheel);
    wheel->SetAngle(100);
    Frames(1);
    // Let go, the wheel turns back a little each frame; the steer follows it.
    EXPECT_GT(wheel->GetHorizontalAxis(), 0.4f);
    EXPECT_FLOAT_EQ(input->steer, wheel->GetHorizontalAxis());
    wheelPanel->SetActive(false);
    Frames(1);
    EXPECT_EQ(input->steer, 0.0f);
}

// The race pedal stays held throughout. Two frames build 0.2, and the three frames without a
// target neither add to it nor clear it.
TEST_F(VehicleControls, NoTargetLeavesTheValuesAlone) {
    Drive();
    driving->Race(true);
    Frames(2);
    input->SetTarget(nullptr);
    Frames(3);
    EXPECT_NEAR(input->forwardThrottle, 0.2f, 1e-4f);
}

// Each mode turned fully right; on layer 9 the same controls steer left.
struct SteerCase {
    const char* name;
    SteeringMode mode;
    bool invertedLayer;
    // The wheel cases carry 0 here because their expected value is worked out from the wheel's
    // axis at the time of the check.
    float expected;
};

class SteeringModes : public VehicleControls, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(SteeringModes, SteerValue) {
    const SteerCase& c = GetParam();
    // The layer is changed before the scene starts, replacing the layer 8 given by the fixture.
    if (c.invertedLayer) van->SetLayer(game::MyVehicleController::InvertedSteeringLayer);
    Drive(c.mode);
    switch (c.mode) {
    case SteeringMode::Wheel:
        wheel->SetAngle(200);
        break;
    case SteeringMode::Buttons:
        driving->ButtonRightSteering(true);
        break;
    case SteeringMode::Tilt:
        InputDevices::SimulateAcceleration(Vector3{0.3f, 0, -1});
        break;
    }
    // This is long enough for the button ramp, which needs ten frames, to reach its limit.
    Frames(15);
    // A released wheel turns back towards the centre; the steer follows its axis.
    const float expected =
        c.mode == SteeringMode::Wheel ? (c.invertedLayer ? -1 : 1) * wheel->GetHorizontalAxis() : c.expected;
    if (c.mode == SteeringMode::Wheel) {
        // The axis must still be well away from 0, or the normal and the inverted case could not
        // be told apart.
        EXPECT_GT(wheel->GetHorizontalAxis(), 0.3f);
    }
    EXPECT_NEAR(input->steer, expected, 1e-4f);
}

// The lambda turns each case's name into the test's suffix, so names must be unique and use only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Controls, SteeringModes,
                         ::testing::Values(SteerCase{"Wheel", SteeringMode::Wheel, false, 0},
                                           SteerCase{"WheelInverted", SteeringMode::Wheel, true, 0},
                                           SteerCase{"Buttons", SteeringMode::Buttons, false, 1.0f},
                                           SteerCase{"ButtonsInverted", SteeringMode::Buttons, true, -1.0f},
                                           SteerCase{"Tilt", SteeringMode::Tilt, false, 0.3f},
                                           SteerCase{"TiltInverted", SteeringMode::Tilt, true, -0.3f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace drivingtest
