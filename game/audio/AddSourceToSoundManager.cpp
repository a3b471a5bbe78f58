/*
 * Collects the audio sources of one object at Start and hands each to the sound manager's music or
 * effects register; without a manager they are collected but not registered.
 */
#include "game/audio/AddSourceToSoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/serialize/Fields.h"
#include "game/audio/SoundManager.h"

namespace game {

CONVOY_REGISTER(AddSourceToSoundManager)

void AddSourceToSoundManager::Reflect(engine::TypeBuilder<AddSourceToSoundManager>& t) {
    t.Field("isMusic", &AddSourceToSoundManager::isMusic);
}

void AddSourceToSoundManager::Start() {
    // Cleared first so that a repeated Start does not list a source twice.
    m_audiosources.clear();
    for (engine::AudioSource* s : GetComponents<engine::AudioSource>())
        m_audiosources.emplace_back(s);
    SoundManager* sound = SoundManager::instance;
    if (!sound) return;
    for (const auto& s : m_audiosources) {
        if (isMusic)
            sound->AddNewMusicAudioSource(s);
        else
            sound->AddNewAudioSource(s);
    }
}

} // namespace game
