#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
} // namespace engine

namespace kits::fps {

// Step and landing sounds by surface. The walker tells it the surface under the player (an object's
// tag: "Water", "Dirt", "Wood", "Metal", "Stone"; anything else counts as dirt) and how far the
// player walked; a step sounds every `stepLength` metres (shorter while running).
class Footsteps : public engine::Behaviour {
    CONVOY_COMPONENT(Footsteps, engine::Behaviour)
public:
    std::vector<std::shared_ptr<engine::AudioClip>> stepClips;
    std::shared_ptr<engine::AudioClip> waterLand, dirtLand, woodLand, metalLand, stoneLand;
    float stepLength = 2.2f;
    float runStepLength = 3.0f;
    float stepVolume = 0.6f;
    // The source steps play on; none: the first audio source on this object.
    engine::Ref<engine::AudioSource> source;

    void SetSurface(const std::string& surfaceName, bool onTerrain);
    const std::string& surface() const { return surface_; }
    bool onTerrain() const { return onTerrain_; }
    // The landing clip for a surface tag; none when that clip is not set.
    std::shared_ptr<engine::AudioClip> LandingClip(const std::string& surfaceTag) const;
    // Adds walked distance; returns whether a step sounded.
    bool Walk(float metres, bool running, float volume);
    int stepsPlayed() const { return steps_; }

    static void Reflect(engine::TypeBuilder<Footsteps>& t);

private:
    std::string surface_ = "Dirt";
    bool onTerrain_ = false;
    float walked_ = 0.0f;
    int steps_ = 0;
    size_t next_ = 0;
};

} // namespace kits::fps
