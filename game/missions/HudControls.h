#pragma once

#include "engine/core/Component.h"

namespace engine {
class Button;
}

namespace game {

// The HUD templates' link to the scene's managers, which a template cannot reference by id: their
// controls bind to this component on the template's own root, and it passes each call on to
// MyVehicleController::instance (the driving controls) or LevelsUIManager::instance (the rest).
// A call made while that manager is missing does nothing.
class HudControls : public engine::Behaviour {
    CONVOY_COMPONENT(HudControls, engine::Behaviour)
public:
    // MyVehicleController: pedals and steering buttons pass true when pressed, false when released.
    void Race(bool isPressed);
    void Brake(bool isPressed);
    void OnBrake();
    void ToggleDirection();
    void ButtonRightSteering(bool isPressed);
    void ButtonLeftSteering(bool isPressed);

    // LevelsUIManager.
    void Pause();
    void HighlightWeaponUI(engine::Button* pressedButton);
    void SelectWeapon(int weaponNo);
    void ShowGunSelection(engine::GameObject* GunSelectionParent);
    void Crouch();
    void LeftIndicatorOn(bool shouldTurnOn);
    void RightIndicatorOn(bool shouldTurnOn);
    void BothIndicatorOn(bool shouldTurnOn);
    void HeadLightsOn(bool shouldTurnOn);
    void SetLeftCamera();
    void SetRightCamera();
    void SetFrontReverseCamera();
    void SetTopCamera();
    void SetFrontForwardCamera();
    void SetBackCamera();
    void NextCameraView();

    static void Reflect(engine::TypeBuilder<HudControls>& t);
};

} // namespace game
