#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace engine {
class AudioSource;
}

namespace game {

// Puts the audio sources of its object under the player's sound or music setting. Placed on objects
// in the scene, or added at run time by components whose sources should follow the setting.
class AddSourceToSoundManager : public engine::Behaviour {
    CONVOY_COMPONENT(AddSourceToSoundManager, engine::Behaviour)
public:
    bool isMusic = false;
    std::vector<engine::Ref<engine::AudioSource>> m_audiosources;

    void Start() override;

    static void Reflect(engine::TypeBuilder<AddSourceToSoundManager>& t);
};

} // namespace game
