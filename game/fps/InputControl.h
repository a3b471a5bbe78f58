#pragma once

#include "game/fps/FirstPersonInput.h"

namespace kits::fps {
class KitPlayer;
}

namespace game {

// The input mapping of the kit's first-person player (the shooter riding the van). It has no crouch
// button: crouching comes from walking into an "EnemyCrouchArea" trigger or from the HUD's crouch
// call, and ends when the player leaves the area.
class InputControl : public FirstPersonInput {
    CONVOY_COMPONENT(InputControl, FirstPersonInput)
public:
    static constexpr const char* CrouchAreaTag = "EnemyCrouchArea";

    engine::Ref<kits::fps::KitPlayer> FPSPlayerComponent;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<InputControl>&) {}

protected:
    bool Frozen() const override;
    bool ReadCrouch() const override { return crouchHold; }
};

} // namespace game
