#include "game/audio/SoundManager.h"

#include "engine/serialize/Fields.h"
#include "game/audio/GamePlaySoundManager.h"

namespace game {

CONVOY_REGISTER(SoundManager)

void SoundManager::Reflect(engine::TypeBuilder<SoundManager>& t) {
    t.Operation("MuteSounds", &SoundManager::MuteSounds);
}

void SoundManager::Awake() {
    gamePlaySoundManager = GetComponent<GamePlaySoundManager>();
    if (!instance) instance = this;
}

// No sources are registered until the audio exists; there is nothing to mute yet.
void SoundManager::MuteSounds(bool /*shouldMute*/) {}
void SoundManager::MuteMusic(engine::AudioSource* /*source*/, bool /*shouldMute*/) {}

} // namespace game
