#pragma once

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace engine {
class AudioSource;
}

namespace game {

// Music fades, run as timed sequences by whoever starts them. `FadeTime` is a rate in volume units
// per second (5 takes a full-volume source to silence in 0.2 s), not a duration.
struct AudioFade {
    // Starts the source and raises its volume each frame up to its full music volume.
    static engine::Sequence FadeIn(engine::Ref<engine::AudioSource> source, float FadeTime);
    // Lowers the volume each frame to 0, then stops the source and gives it back its music volume
    // so that it plays right when started again.
    static engine::Sequence FadeOut(engine::Ref<engine::AudioSource> source, float FadeTime);
};

} // namespace game
