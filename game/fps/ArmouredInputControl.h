#pragma once

#include "game/fps/FirstPersonInput.h"

namespace game {

class ArmouredGunController;

// The input mapping of the game's own on-foot player (ArmouredGunController on the same object).
class ArmouredInputControl : public FirstPersonInput {
    CONVOY_COMPONENT(ArmouredInputControl, FirstPersonInput)
public:
    engine::Ref<ArmouredGunController> FPSPlayerComponent;

    void Start() override;

    static void Reflect(engine::TypeBuilder<ArmouredInputControl>&) {}

protected:
    bool Frozen() const override;
    bool ReadCrouch() const override;
};

} // namespace game
