#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace game {

// A volume slider of a settings screen. Shown, it becomes the sound manager's slider for its
// setting and shows the stored value; its on/off indicators show which end the setting is at.
class AddSliderToSoundManager : public engine::Behaviour {
    CONVOY_COMPONENT(AddSliderToSoundManager, engine::Behaviour)
public:
    // Entry 0 is the off indicator, entry 1 the on indicator.
    std::vector<engine::Ref<engine::GameObject>> Buttons;
    // The slider sets the music volume, else the sound volume.
    bool isMusic = false;

    void SetValue(float value);
    // Wired to the slider's value-changed event in the scene.
    void OnValueChanged();
    // Indicator i shows exactly when i is the setting truncated to a whole number: only "on" at full
    // volume, only "off" below it.
    void LockButtons();

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<AddSliderToSoundManager>& t);

private:
    float Setting() const;
};

} // namespace game
