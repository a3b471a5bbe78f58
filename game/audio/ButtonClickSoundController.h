#pragma once

#include "engine/core/Component.h"

namespace game {

// Makes its button play the scene's click sound while the button is shown.
class ButtonClickSoundController : public engine::Behaviour {
    CONVOY_COMPONENT(ButtonClickSoundController, engine::Behaviour)
public:
    void PlayClickSound();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<ButtonClickSoundController>& t);

private:
    int listener_ = 0;
};

} // namespace game
