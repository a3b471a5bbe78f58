#pragma once

#include "engine/core/Math.h"

namespace engine {

// How a 3D sound fades between its minimum and maximum distance.
enum class AudioRolloffMode {
    Logarithmic = 0, // minDistance / distance: natural falloff, held at its value at maxDistance
    Linear = 1,      // full at minDistance, silent at maxDistance
};

// Where the mix is heard from: only the position and the right-hand axis matter.
struct ListenerPose {
    Vector3 position = Vector3::Zero();
    Vector3 right = Vector3::Right();
};

struct SpatialSettings {
    float spatialBlend = 0.0f; // 0 = plain 2D, 1 = fully positioned
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    float panStereo = 0.0f; // -1 left .. 1 right, for the 2D part
    AudioRolloffMode rolloff = AudioRolloffMode::Logarithmic;
};

struct StereoGains {
    float left = 1.0f;
    float right = 1.0f;
};

// Loudness 0..1 of a positioned sound at `distance` from the listener.
float DistanceAttenuation(float distance, float minDistance, float maxDistance, AudioRolloffMode mode);

// Left/right gains for a sound of `volume` at `position`: the 2D part is panned by panStereo, the 3D
// part by where the sound lies along the listener's right axis and faded by distance; spatialBlend
// mixes the two. Always finite, never negative.
StereoGains SpatialGains(float volume, Vector3 position, const ListenerPose& listener,
                         const SpatialSettings& s);

} // namespace engine
