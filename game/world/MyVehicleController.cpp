/*
 * Translates screen controls into driving values in two stages. The handlers mostly just record
 * what is pressed, and Update turns those flags, the wheel or the tilt sensor into throttle and
 * steering once per frame. The brake handlers act at once instead of waiting for Update. The
 * steering mode is owned by the scene controller and compared every frame, so a change made
 * elsewhere swaps the panels while driving.
 */
#include "game/world/MyVehicleController.h"

#include "engine/core/GameObject.h"
#include "engine/input/InputDevices.h"
#include "engine/serialize/Fields.h"
#include "game/core/SceneController.h"
#include "kits/touch/SteeringWheel.h"
#include "kits/vehicle/VehicleController.h"
#include "kits/vehicle/VehicleStandardInput.h"

#include <algorithm>
#include <cmath>

namespace game {

CONVOY_REGISTER(MyVehicleController)

void MyVehicleController::Reflect(engine::TypeBuilder<MyVehicleController>& t) {
    using M = MyVehicleController;
    t.Field("vehicleInput", &M::vehicleInput);
    t.Field("steeringWheelScript", &M::steeringWheelScript);
    t.Field("SteeringWheelUI", &M::SteeringWheelUI);
    t.Field("SteeringButtonsUI", &M::SteeringButtonsUI);
    t.Field("ForwardGearUI", &M::ForwardGearUI);
    t.Field("ReverseGearUI", &M::ReverseGearUI);
    t.Field("RaceUI", &M::RaceUI);
    t.Field("BrakeUI", &M::BrakeUI);
    t.Field("GearUI", &M::GearUI);
    t.Field("steeringMode", &M::steeringMode);
    t.Field("isRacePressed", &M::isRacePressed);
    t.Field("isRightButtonPressed", &M::isRightButtonPressed);
    t.Field("isLeftButtonPressed", &M::isLeftButtonPressed);
    t.Field("isForward", &M::isForward);
    t.Field("mySteeringMode", &M::mySteeringMode);
    t.Field("raceValue", &M::raceValue);
    t.Field("SteerValue", &M::SteerValue);
    t.Operation("Race", &M::Race);
    t.Operation("Brake", &M::Brake);
    t.Operation("OnBrake", &M::OnBrake);
    t.Operation("ToggleDirection", &M::ToggleDirection);
    t.Operation("ButtonRightSteering", &M::ButtonRightSteering);
    t.Operation("ButtonLeftSteering", &M::ButtonLeftSteering);
    t.Operation("SetSteeringMode", &M::SetSteeringMode);
}

namespace {
// An unassigned panel counts as hidden, so a control without its panel gives no input: with no
// RaceUI the throttle stays 0.
bool ActiveInScene(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }
void SetActive(const engine::Ref<engine::GameObject>& o, bool active) {
    if (o) o->SetActive(active);
}
} // namespace

SteeringMode MyVehicleController::CarriedSteeringMode() {
    SceneController* sc = SceneController::instance;
    // Without a scene controller the mode is the one numbered 0.
    return static_cast<SteeringMode>(sc ? sc->CurrentSteeringMode : 0);
}

void MyVehicleController::Awake() {
    if (!instance) instance = this;
    // Replaces whatever was loaded into the field with the component on this same object.
    vehicleInput = GetComponent<kits::VehicleStandardInput>();
}

void MyVehicleController::OnDestroy() {
    // A later copy that never became the instance must not clear the first one's registration when
    // it goes.
    if (instance.get() == this) instance = nullptr;
}

void MyVehicleController::Start() {
    ShowGear(true);
    isForward = true;
    SetSteeringMode();
    // The wheel script is looked for on the panel's first child only, so the order of the panel's
    // children matters.
    if (engine::GameObject* wheelPanel = SteeringWheelUI)
        if (wheelPanel->transform().childCount() > 0)
            steeringWheelScript =
                wheelPanel->transform().GetChild(0)->GetComponent<kits::touch::SteeringWheel>();
}

void MyVehicleController::ShowGear(bool forward) {
    SetActive(ForwardGearUI, forward);
    SetActive(ReverseGearUI, !forward);
}

void MyVehicleController::SetSteeringMode() {
    if (!SteeringWheelUI) return;
    // Both copies are set together: `mySteeringMode` is what Update compares with the carried
    // mode, `steeringMode` is what UpdateSteer acts on.
    steeringMode = mySteeringMode = CarriedSteeringMode();
    switch (steeringMode) {
    case SteeringMode::Wheel:
        SetActive(SteeringWheelUI, true);
        SetActive(SteeringButtonsUI, false);
        break;
    case SteeringMode::Buttons:
        SetActive(SteeringWheelUI, false);
        SetActive(SteeringButtonsUI, true);
        break;
    case SteeringMode::Tilt:
        SetActive(SteeringWheelUI, false);
        SetActive(SteeringButtonsUI, false);
        break;
    }
}

void MyVehicleController::Update() {
    if (mySteeringMode != CarriedSteeringMode()) SetSteeringMode();
    // With no vehicle to drive, neither the ramps nor the input values are touched.
    if (!vehicleInput || !vehicleInput->target()) return;
    UpdateRace();
    UpdateSteer();
}

void MyVehicleController::UpdateRace() {
    // Three held frames give 0.1, 0.2 and 0.3; releasing the pedal, or hiding its panel, drops the
    // value to 0 on the next update without a ramp down.
    if (ActiveInScene(RaceUI) && isRacePressed)
        raceValue += RaceStep;
    else
        raceValue = 0.0f;
    if (!vehicleInput) return;
    if (isForward)
        vehicleInput->forwardThrottle = raceValue;
    else
        vehicleInput->reverseThrottle = raceValue;
}

void MyVehicleController::UpdateSteer() {
    if (!vehicleInput) return;
    kits::VehicleController* vehicle = vehicleInput->target();
    // The target is tested again because this method is public and can be called without Update's
    // check. No target means normal steering.
    const float sign = vehicle && vehicle->gameObject().layer() == InvertedSteeringLayer ? -1.0f : 1.0f;
    switch (steeringMode) {
    case SteeringMode::Wheel:
        if (!SteeringWheelUI) return;
        if (ActiveInScene(SteeringWheelUI) && steeringWheelScript)
            vehicleInput->steer = sign * steeringWheelScript->GetHorizontalAxis();
        else
            vehicleInput->steer = 0.0f;
        break;
    case SteeringMode::Tilt: {
        float x = engine::InputDevices::Acceleration().x;
        // A reading that is not a number or is infinite becomes 0, so it never reaches the
        // vehicle.
        vehicleInput->steer = sign * (std::isfinite(x) ? x : 0.0f);
        break;
    }
    case SteeringMode::Buttons:
        // A button hidden while held would otherwise keep its flag and go on steering.
        if (!ActiveInScene(SteeringButtonsUI)) isRightButtonPressed = isLeftButtonPressed = false;
        // Right wins when both are held. From 0.5, going straight from right to left gives 0.4,
        // then 0.3, while one frame with neither held recentres to 0. The clamp stops the ramp at
        // full lock.
        if (isRightButtonPressed)
            SteerValue = std::min(SteerValue + SteerStep, 1.0f);
        else if (isLeftButtonPressed)
            SteerValue = std::max(SteerValue - SteerStep, -1.0f);
        else
            SteerValue = 0.0f;
        // The sign is applied on the way out, so `SteerValue` stays in button terms: 0.3 to the
        // right is sent as -0.3 on the inverted layer.
        vehicleInput->steer = sign * SteerValue;
        break;
    }
}

void MyVehicleController::Race(bool isPressed) {
    // Both pressing and releasing the race pedal let go of the brake.
    if (vehicleInput) vehicleInput->brake = 0.0f;
    isRacePressed = isPressed;
}

void MyVehicleController::Brake(bool isPressed) {
    if (vehicleInput) vehicleInput->brake = ActiveInScene(BrakeUI) && isPressed ? 1.0f : 0.0f;
}

void MyVehicleController::OnBrake() {
    // This request goes straight to the vehicle and leaves the input's `brake` value alone.
    if (vehicleInput)
        if (kits::VehicleController* vehicle = vehicleInput->target()) vehicle->RequestHandBrake();
}

void MyVehicleController::ToggleDirection() {
    // Without the gear panel the toggle always lands in reverse.
    if (!ActiveInScene(GearUI)) isForward = true;
    isForward = !isForward;
    // Only the gear display changes here; the throttle follows `isForward` at the next UpdateRace.
    ShowGear(isForward);
}

void MyVehicleController::ButtonRightSteering(bool isPressed) { isRightButtonPressed = isPressed; }

void MyVehicleController::ButtonLeftSteering(bool isPressed) { isLeftButtonPressed = isPressed; }

} // namespace game
