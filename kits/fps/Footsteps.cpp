/*
 * Counts walked metres into steps and picks step and landing clips. Walk plays stepClips in turn
 * whatever the surface; SetSurface only stores what the accessors return, and LandingClip works
 * from the tag it is given, not from the stored one.
 */
#include "kits/fps/Footsteps.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"

namespace kits::fps {

CONVOY_REGISTER(Footsteps)

void Footsteps::Reflect(engine::TypeBuilder<Footsteps>& t) {
    using F = Footsteps;
    t.Field("stepClips", &F::stepClips);
    t.Field("waterLand", &F::waterLand);
    t.Field("dirtLand", &F::dirtLand);
    t.Field("woodLand", &F::woodLand);
    t.Field("metalLand", &F::metalLand);
    t.Field("stoneLand", &F::stoneLand);
    t.Field("stepLength", &F::stepLength);
    t.Field("runStepLength", &F::runStepLength);
    t.Field("stepVolume", &F::stepVolume);
    t.Field("source", &F::source);
}

void Footsteps::SetSurface(const std::string& surfaceName, bool onTerrain) {
    surface_ = surfaceName;
    onTerrain_ = onTerrain;
}

std::shared_ptr<engine::AudioClip> Footsteps::LandingClip(const std::string& tag) const {
    if (tag == "Water") return waterLand;
    if (tag == "Wood") return woodLand;
    if (tag == "Metal") return metalLand;
    if (tag == "Stone") return stoneLand;
    return dirtLand;
}

bool Footsteps::Walk(float metres, bool running, float volume) {
    if (!(metres > 0.0f)) return false;
    walked_ += metres;
    const float length = running ? runStepLength : stepLength;
    // The total restarts from zero at a step, so overshoot is dropped: with stepLength 2.2 and
    // moves of 0.5 m, the fifth move reaches 2.5 and steps, and the extra 0.3 is lost.
    if (!(length > 0.0f) || walked_ < length) return false;
    walked_ = 0.0f;
    ++steps_;
    // Without clips the step still counts and returns true.
    if (stepClips.empty()) return true;
    engine::AudioSource* out = source ? source.get() : GetComponent<engine::AudioSource>();
    const auto& clip = stepClips[next_++ % stepClips.size()];
    if (out && clip) out->PlayOneShot(clip, stepVolume * volume);
    return true;
}

} // namespace kits::fps
