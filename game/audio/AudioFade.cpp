/*
 * Moves a source's volume a little each frame towards silence or its full music volume, suspending
 * between steps. The source is checked again after each suspension because it may be gone by then.
 */
#include "game/audio/AudioFade.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "game/audio/SoundManager.h"

#include <algorithm>

namespace game {

namespace {
float FullMusicVolume(engine::AudioSource* source) {
    SoundManager* sound = SoundManager::instance;
    return sound ? sound->GetMaxMusicVolume(source) : SoundManager::MusicVolume();
}
} // namespace

engine::Sequence AudioFade::FadeIn(engine::Ref<engine::AudioSource> source, float FadeTime) {
    if (!source) co_return;
    float endVolume = FullMusicVolume(source);
    source->Play();
    // A rate of 0 or less would never arrive; it arrives at once instead.
    while (FadeTime > 0.0f && source->volume < endVolume) {
        source->volume += FadeTime * engine::Time::DeltaTime();
        co_await engine::NextFrame();
        if (!source) co_return;
    }
    // Trims the last step's overshoot: at rate 5 a 0.02 s frame adds 0.1, so 0.95 would end at
    // 1.05.
    source->volume = endVolume;
}

engine::Sequence AudioFade::FadeOut(engine::Ref<engine::AudioSource> source, float FadeTime) {
    if (!source) co_return;
    while (FadeTime > 0.0f && source->volume > 0.0f) {
        source->volume = std::max(0.0f, source->volume - FadeTime * engine::Time::DeltaTime());
        co_await engine::NextFrame();
        if (!source) co_return;
    }
    source->volume = 0.0f;
    source->Stop();
    // Comes after Stop so that the restored volume is not heard; a source without a music entry
    // stays at 0.
    if (SoundManager* sound = SoundManager::instance) sound->SetMaxMusicVolume(source);
}

} // namespace game
