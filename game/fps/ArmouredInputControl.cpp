/*
 * Answers for this player the two questions its input base leaves open: whether input is frozen,
 * and whether the touch crouch button is pressed.
 */
#include "game/fps/ArmouredInputControl.h"

#include "engine/core/GameObject.h"
#include "game/fps/ArmouredGunController.h"
#include "kits/touch/TouchControls.h"

namespace game {

CONVOY_REGISTER(ArmouredInputControl)

void ArmouredInputControl::Start() { FPSPlayerComponent = GetComponent<ArmouredGunController>(); }

bool ArmouredInputControl::Frozen() const {
    const ArmouredGunController* player = FPSPlayerComponent;
    // A missing player component counts as frozen too.
    return !player || player->restarting;
}

bool ArmouredInputControl::ReadCrouch() const { return kits::touch::TouchControls::GetButton("Crouch"); }

} // namespace game
