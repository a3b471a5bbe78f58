/*
 * Listens to the click event of the button on its own object while enabled and passes each click
 * to the sound manager, which is looked up at click time.
 */
#include "game/audio/ButtonClickSoundController.h"

#include "engine/serialize/Fields.h"
#include "engine/ui/Button.h"
#include "game/audio/SoundManager.h"

namespace game {

CONVOY_REGISTER(ButtonClickSoundController)

void ButtonClickSoundController::Reflect(engine::TypeBuilder<ButtonClickSoundController>& t) {
    t.Operation("PlayClickSound", &ButtonClickSoundController::PlayClickSound);
}

void ButtonClickSoundController::OnEnable() {
    auto* button = GetComponent<engine::Button>();
    if (!button) return;
    // The listener captures a checked reference, so a click arriving after this component is gone
    // does nothing.
    engine::Ref<ButtonClickSoundController> self = this;
    listener_ = button->onClick.AddListener([self] {
        if (self) self->PlayClickSound();
    });
}

void ButtonClickSoundController::OnDisable() {
    auto* button = GetComponent<engine::Button>();
    if (button && listener_) button->onClick.RemoveListener(listener_);
    // 0 means no subscription, so a second disable removes nothing.
    listener_ = 0;
}

void ButtonClickSoundController::PlayClickSound() {
    if (SoundManager* sound = SoundManager::instance) sound->PlayButtonClickSound();
}

} // namespace game
