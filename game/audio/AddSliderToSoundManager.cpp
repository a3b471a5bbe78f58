/*
 * Ties a slider to the music or the sound volume, as isMusic selects. On enable it registers its
 * object with the SoundManager, then shows the current setting, notifies the manager and switches
 * the buttons. LockButtons reads the setting back instead of taking the new value, so SetValue
 * calls it last.
 */
#include "game/audio/AddSliderToSoundManager.h"

#include "engine/serialize/Fields.h"
#include "engine/ui/Slider.h"
#include "game/audio/SoundManager.h"

namespace game {

CONVOY_REGISTER(AddSliderToSoundManager)

void AddSliderToSoundManager::Reflect(engine::TypeBuilder<AddSliderToSoundManager>& t) {
    t.Field("Buttons", &AddSliderToSoundManager::Buttons);
    t.Field("isMusic", &AddSliderToSoundManager::isMusic);
    t.Operation("SetValue", &AddSliderToSoundManager::SetValue);
    t.Operation("OnValueChanged", &AddSliderToSoundManager::OnValueChanged);
    t.Operation("LockButtons", &AddSliderToSoundManager::LockButtons);
}

float AddSliderToSoundManager::Setting() const {
    return isMusic ? SoundManager::MusicVolume() : SoundManager::SoundVolume();
}

void AddSliderToSoundManager::OnEnable() {
    // A slider shown before the manager's first frame must not read a missing setting as 0 and
    // store it: the defaults go in first.
    SoundManager::WriteDefaultVolumes();
    // Without a manager the registration and the later notification are skipped, but the slider
    // and buttons still show the setting.
    if (SoundManager* sound = SoundManager::instance) {
        if (isMusic)
            sound->MusicSlider = &gameObject();
        else
            sound->SoundsSlider = &gameObject();
    }
    SetValue(Setting());
}

void AddSliderToSoundManager::SetValue(float value) {
    // The slider stays silent here; the explicit call below does the notifying, even when the
    // object has no slider.
    if (auto* slider = GetComponent<engine::Slider>()) slider->SetValueWithoutNotify(value);
    OnValueChanged();
    LockButtons();
}

void AddSliderToSoundManager::OnValueChanged() {
    SoundManager* sound = SoundManager::instance;
    if (!sound) return;
    if (isMusic)
        sound->OnMusicValueChanged();
    else
        sound->OnSoundValueChanged();
}

void AddSliderToSoundManager::LockButtons() {
    // The cast drops the fraction: a setting of 0.7 activates button 0, and 1.0 activates button
    // 1. A value past the list leaves all its buttons inactive.
    int v = static_cast<int>(Setting());
    for (size_t i = 0; i < Buttons.size(); ++i)
        if (engine::GameObject* b = Buttons[i]) b->SetActive(static_cast<int>(i) == v);
}

} // namespace game
