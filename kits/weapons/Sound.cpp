/*
 * Plays one-shot 3D sounds scaled by the stored effects volume, and picks random clips for callers
 * that have several.
 */
#include "kits/weapons/Sound.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Prefs.h"

#include <algorithm>

namespace kits::weapons {

namespace {
constexpr const char* kEffectsVolumeKey = "SoundVolume";
}

float EffectsVolume() {
    // A player who never set the volume gets full strength; stored values are clamped to 0..1.
    if (!engine::Prefs::HasKey(kEffectsVolumeKey)) return 1.0f;
    return std::clamp(engine::Prefs::GetFloat(kEffectsVolumeKey), 0.0f, 1.0f);
}

engine::AudioSource* PlayClipAt(const std::shared_ptr<engine::AudioClip>& clip, engine::Vector3 position,
                                float volume, float minDistance, float maxDistance, float pitch) {
    // A volume of 0.6 at a setting of 0.5 plays at 0.3.
    float v = volume * EffectsVolume();
    if (!clip || v <= 0.0f) return nullptr;
    engine::AudioSource* s = engine::AudioSource::PlayClipAtPoint(clip, position, v);
    if (s) {
        s->spatialBlend = 1.0f;
        s->minDistance = minDistance;
        s->maxDistance = maxDistance;
        s->pitch = pitch;
    }
    return s;
}

std::shared_ptr<engine::AudioClip> PickClip(const std::vector<std::shared_ptr<engine::AudioClip>>& clips,
                                            std::mt19937& random) {
    if (clips.empty()) return nullptr;
    // The distribution includes both ends, hence size - 1, which would wrap around for an empty
    // list.
    return clips[std::uniform_int_distribution<size_t>(0, clips.size() - 1)(random)];
}

} // namespace kits::weapons
