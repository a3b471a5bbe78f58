/*
 * Forwards the static clock and suspend calls to the current audio system; the output rate needs
 * no system at all.
 */
#include "engine/audio/AudioSettings.h"

#include "engine/audio/AudioSystem.h"

namespace engine {

double AudioSettings::DspTime() { return AudioSystem::Get().mixer().DspTime(); }

void AudioSettings::Suspend(bool suspend) { AudioSystem::Get().Suspend(suspend); }

bool AudioSettings::IsSuspended() { return AudioSystem::Get().suspended(); }

int AudioSettings::OutputSampleRate() { return Mixer::kRate; }

} // namespace engine
