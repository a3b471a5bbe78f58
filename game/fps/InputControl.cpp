#include "game/fps/InputControl.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "kits/fps/KitPlayer.h"

namespace game {

CONVOY_REGISTER(InputControl)

void InputControl::Start() { FPSPlayerComponent = GetComponent<kits::fps::KitPlayer>(); }

bool InputControl::Frozen() const {
    const kits::fps::KitPlayer* player = FPSPlayerComponent;
    return !player || player->restarting;
}

void InputControl::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag(CrouchAreaTag)) crouchHold = true;
}

// Leaving the area stands the player up again; a flag that only ever went on would keep the rider
// crouched for the rest of the level.
void InputControl::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().CompareTag(CrouchAreaTag)) crouchHold = false;
}

} // namespace game
