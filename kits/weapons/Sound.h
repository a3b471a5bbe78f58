#pragma once

#include "engine/core/Math.h"

#include <memory>
#include <random>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
} // namespace engine

namespace kits::weapons {

// The effects volume setting (0..1) that every shooting sound follows, read when a sound plays.
float EffectsVolume();

// Plays `clip` once at `position` as a 3D sound, at `volume` times the effects volume. Nothing
// plays (and null is returned) when the clip is missing or the result would be silent.
engine::AudioSource* PlayClipAt(const std::shared_ptr<engine::AudioClip>& clip, engine::Vector3 position,
                                float volume, float minDistance = 3.0f, float maxDistance = 500.0f,
                                float pitch = 1.0f);

// A clip picked at random from `clips`; null for an empty list.
std::shared_ptr<engine::AudioClip> PickClip(const std::vector<std::shared_ptr<engine::AudioClip>>& clips,
                                            std::mt19937& random);

// A uniform value in [lo, hi].
inline float Uniform(std::mt19937& random, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random);
}

} // namespace kits::weapons
