#pragma once

#include "engine/core/Component.h"

namespace engine {
class AudioSource;
}

namespace game {

class GamePlaySoundManager;

// The scene's sound manager. For now only what the level screens call: muting on pause. The volume
// registers and playback operations come with the audio.
class SoundManager : public engine::Behaviour {
    CONVOY_COMPONENT(SoundManager, engine::Behaviour)
public:
    // The first manager of the scene; a later one does not replace it while it exists.
    static inline engine::Ref<SoundManager> instance;

    engine::Ref<GamePlaySoundManager> gamePlaySoundManager;

    // Mutes or unmutes every sound effect.
    void MuteSounds(bool shouldMute);
    // Mutes or unmutes `source` among the music sources, and gives every other one the opposite.
    void MuteMusic(engine::AudioSource* source, bool shouldMute);

    void Awake() override;

    static void Reflect(engine::TypeBuilder<SoundManager>& t);
};

} // namespace game
