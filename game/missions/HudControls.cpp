/*
 * Forwards HUD input to the scene's managers without keeping any state of its own. Each method
 * wraps its call in a small lambda and hands it to one of two helpers, which look up the manager's
 * current instance and run the lambda on it at once. Driving input goes through Drive, and
 * everything else goes through Hud.
 */
#include "game/missions/HudControls.h"

#include "engine/serialize/Fields.h"
#include "engine/ui/Button.h"
#include "game/missions/LevelsUIManager.h"
#include "game/world/MyVehicleController.h"

namespace game {

CONVOY_REGISTER(HudControls)

void HudControls::Reflect(engine::TypeBuilder<HudControls>& t) {
    using H = HudControls;
    t.Operation("Race", &H::Race);
    t.Operation("Brake", &H::Brake);
    t.Operation("OnBrake", &H::OnBrake);
    t.Operation("ToggleDirection", &H::ToggleDirection);
    t.Operation("ButtonRightSteering", &H::ButtonRightSteering);
    t.Operation("ButtonLeftSteering", &H::ButtonLeftSteering);
    t.Operation("Pause", &H::Pause);
    t.Operation("HighlightWeaponUI", &H::HighlightWeaponUI);
    t.Operation("SelectWeapon", &H::SelectWeapon);
    t.Operation("ShowGunSelection", &H::ShowGunSelection);
    t.Operation("Crouch", &H::Crouch);
    t.Operation("LeftIndicatorOn", &H::LeftIndicatorOn);
    t.Operation("RightIndicatorOn", &H::RightIndicatorOn);
    t.Operation("BothIndicatorOn", &H::BothIndicatorOn);
    t.Operation("HeadLightsOn", &H::HeadLightsOn);
    t.Operation("SetLeftCamera", &H::SetLeftCamera);
    t.Operation("SetRightCamera", &H::SetRightCamera);
    t.Operation("SetFrontReverseCamera", &H::SetFrontReverseCamera);
    t.Operation("SetTopCamera", &H::SetTopCamera);
    t.Operation("SetFrontForwardCamera", &H::SetFrontForwardCamera);
    t.Operation("SetBackCamera", &H::SetBackCamera);
    t.Operation("NextCameraView", &H::NextCameraView);
}

namespace {
// The instance is read anew on each call, so a manager that appears or is replaced later is picked
// up. The lambdas capture their arguments by reference, which holds only because `fn` runs before
// the calling method returns; storing or delaying it would leave dangling references.
template <class Fn>
void Drive(Fn fn) {
    if (MyVehicleController* controls = MyVehicleController::instance) fn(*controls);
}
// Same pattern as Drive. A call without a manager is dropped and not queued, so a press made too
// early has to be made again.
template <class Fn>
void Hud(Fn fn) {
    if (LevelsUIManager* ui = LevelsUIManager::instance) fn(*ui);
}
} // namespace

void HudControls::Race(bool isPressed) {
    Drive([&](MyVehicleController& c) { c.Race(isPressed); });
}
void HudControls::Brake(bool isPressed) {
    Drive([&](MyVehicleController& c) { c.Brake(isPressed); });
}
// Unlike Brake, this carries no pressed state, so it is a single event with no matching release.
void HudControls::OnBrake() {
    Drive([](MyVehicleController& c) { c.OnBrake(); });
}
void HudControls::ToggleDirection() {
    Drive([](MyVehicleController& c) { c.ToggleDirection(); });
}
void HudControls::ButtonRightSteering(bool isPressed) {
    Drive([&](MyVehicleController& c) { c.ButtonRightSteering(isPressed); });
}
void HudControls::ButtonLeftSteering(bool isPressed) {
    Drive([&](MyVehicleController& c) { c.ButtonLeftSteering(isPressed); });
}

void HudControls::Pause() {
    Hud([](LevelsUIManager& ui) { ui.Pause(); });
}
// The button is passed on unchecked; LevelsUIManager ignores a null one.
void HudControls::HighlightWeaponUI(engine::Button* pressedButton) {
    Hud([&](LevelsUIManager& ui) { ui.HighlightWeaponUI(pressedButton); });
}
void HudControls::SelectWeapon(int weaponNo) {
    Hud([&](LevelsUIManager& ui) { ui.SelectWeapon(weaponNo); });
}
// With a null panel the manager still flips its open flag, so the next call with a panel works
// from the flipped value.
void HudControls::ShowGunSelection(engine::GameObject* GunSelectionParent) {
    Hud([&](LevelsUIManager& ui) { ui.ShowGunSelection(GunSelectionParent); });
}
void HudControls::Crouch() {
    Hud([](LevelsUIManager& ui) { ui.Crouch(); });
}
// The manager clears all three indicator marks before it shows this one, so passing true here also
// removes the mark of the right or the double indicator.
void HudControls::LeftIndicatorOn(bool shouldTurnOn) {
    Hud([&](LevelsUIManager& ui) { ui.LeftIndicatorOn(shouldTurnOn); });
}
void HudControls::RightIndicatorOn(bool shouldTurnOn) {
    Hud([&](LevelsUIManager& ui) { ui.RightIndicatorOn(shouldTurnOn); });
}
void HudControls::BothIndicatorOn(bool shouldTurnOn) {
    Hud([&](LevelsUIManager& ui) { ui.BothIndicatorOn(shouldTurnOn); });
}
void HudControls::HeadLightsOn(bool shouldTurnOn) {
    Hud([&](LevelsUIManager& ui) { ui.HeadLightsOn(shouldTurnOn); });
}
void HudControls::SetLeftCamera() {
    Hud([](LevelsUIManager& ui) { ui.SetLeftCamera(); });
}
void HudControls::SetRightCamera() {
    Hud([](LevelsUIManager& ui) { ui.SetRightCamera(); });
}
void HudControls::SetFrontReverseCamera() {
    Hud([](LevelsUIManager& ui) { ui.SetFrontReverseCamera(); });
}
void HudControls::SetTopCamera() {
    Hud([](LevelsUIManager& ui) { ui.SetTopCamera(); });
}
void HudControls::SetFrontForwardCamera() {
    Hud([](LevelsUIManager& ui) { ui.SetFrontForwardCamera(); });
}
// Steps on from whichever view was chosen last, also when one of the direct camera buttons chose
// it.
void HudControls::NextCameraView() {
    Hud([](LevelsUIManager& ui) { ui.NextCameraView(); });
}

void HudControls::SetBackCamera() {
    Hud([](LevelsUIManager& ui) { ui.SetBackCamera(); });
}

} // namespace game
