#include "engine/audio/Spatial.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// NaN and infinities from content or physics must never reach the mix.
float Sane(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// A balance law: the centre keeps full level on both sides, so a positioned sound in front of the
// listener is as loud as the same sound played 2D.
StereoGains Pan(float pan) {
    pan = std::clamp(Sane(pan, 0.0f), -1.0f, 1.0f);
    return {std::min(1.0f, 1.0f - pan), std::min(1.0f, 1.0f + pan)};
}
} // namespace

float DistanceAttenuation(float distance, float minDistance, float maxDistance, AudioRolloffMode mode) {
    distance = Sane(distance, 0.0f);
    minDistance = std::max(0.0f, Sane(minDistance, 1.0f));
    maxDistance = std::max(minDistance, Sane(maxDistance, minDistance));
    if (distance <= minDistance) return 1.0f;
    if (mode == AudioRolloffMode::Linear) {
        if (distance >= maxDistance) return 0.0f;
        return (maxDistance - distance) / (maxDistance - minDistance);
    }
    return minDistance / std::min(distance, maxDistance);
}

StereoGains SpatialGains(float volume, Vector3 position, const ListenerPose& listener,
                         const SpatialSettings& s) {
    const float level = std::clamp(Sane(volume, 0.0f), 0.0f, 1.0f);
    const float blend = std::clamp(Sane(s.spatialBlend, 0.0f), 0.0f, 1.0f);
    StereoGains flat = Pan(s.panStereo);
    StereoGains placed{0.0f, 0.0f};
    if (blend > 0.0f) {
        Vector3 offset = position - listener.position;
        float distance = offset.Magnitude();
        float along = distance > 1e-4f ? Vector3::Dot(offset / distance, listener.right.Normalized()) : 0.0f;
        float attenuation = DistanceAttenuation(distance, s.minDistance, s.maxDistance, s.rolloff);
        StereoGains pan = Pan(along);
        placed = {pan.left * attenuation, pan.right * attenuation};
    }
    StereoGains g{level * (flat.left + (placed.left - flat.left) * blend),
                  level * (flat.right + (placed.right - flat.right) * blend)};
    return {std::max(0.0f, Sane(g.left, 0.0f)), std::max(0.0f, Sane(g.right, 0.0f))};
}

} // namespace engine
