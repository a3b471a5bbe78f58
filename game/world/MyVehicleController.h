#pragma once

#include "engine/core/Component.h"
#include "game/world/SteeringMode.h"

namespace kits {
class VehicleStandardInput;
namespace touch {
class SteeringWheel;
}
} // namespace kits

namespace game {

// Turns the on-screen driving controls (pedals, gear toggle, wheel, left/right buttons or tilt) into
// the four values of the vehicle kit's standard input on the same object: steer, forward and
// reverse throttle, hand brake. The roster points that input at whichever vehicle is the player.
// The pedals and buttons call the handlers below with true when pressed and false when released.
class MyVehicleController : public engine::Behaviour {
    CONVOY_COMPONENT(MyVehicleController, engine::Behaviour)
public:
    // The first one created; later ones do not replace it.
    static inline engine::Ref<MyVehicleController> instance;

    engine::Ref<kits::VehicleStandardInput> vehicleInput;
    engine::Ref<kits::touch::SteeringWheel> steeringWheelScript;
    engine::Ref<engine::GameObject> SteeringWheelUI;
    engine::Ref<engine::GameObject> SteeringButtonsUI;
    engine::Ref<engine::GameObject> ForwardGearUI;
    engine::Ref<engine::GameObject> ReverseGearUI;
    engine::Ref<engine::GameObject> RaceUI;
    engine::Ref<engine::GameObject> BrakeUI;
    engine::Ref<engine::GameObject> GearUI;
    SteeringMode steeringMode = SteeringMode::Wheel;
    bool isRacePressed = false;
    bool isRightButtonPressed = false;
    bool isLeftButtonPressed = false;
    bool isForward = true;
    SteeringMode mySteeringMode = SteeringMode::Wheel;
    float raceValue = 0.0f;
    float SteerValue = 0.0f;

    // Per frame while pressed: the throttle ramp and the button steering's step.
    static constexpr float RaceStep = 0.1f;
    static constexpr float SteerStep = 0.1f;
    // Vehicles on this layer steer the other way round.
    static constexpr int InvertedSteeringLayer = 9;

    // On-screen control handlers.
    void Race(bool isPressed);
    void Brake(bool isPressed);
    void OnBrake();
    void ToggleDirection();
    void ButtonRightSteering(bool isPressed);
    void ButtonLeftSteering(bool isPressed);

    // Shows the wheel or the buttons for the carried steering mode.
    void SetSteeringMode();
    void UpdateRace();
    void UpdateSteer();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<MyVehicleController>& t);

private:
    static SteeringMode CarriedSteeringMode();
    void ShowGear(bool forward);
};

} // namespace game
