#pragma once

#include "engine/core/Object.h"

namespace engine {
class AudioSource;
template <class S>
class RecordBuilder;
} // namespace engine

namespace game {

// One registered source of the sound manager and the volume it plays at when the setting is full.
struct SoundConfig {
    engine::Ref<engine::AudioSource> m_AudioSource;
    float maxVolume = 1.0f;

    static void Reflect(engine::RecordBuilder<SoundConfig>& r);
};

} // namespace game
