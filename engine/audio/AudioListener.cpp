/*
 * Reports each listener's enabling and disabling to the audio system, tolerating a missing system
 * when disabling.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace engine {

CONVOY_REGISTER(AudioListener)

void AudioListener::OnEnable() { AudioSystem::Get().ListenerEnabled(this); }

void AudioListener::OnDisable() {
    if (AudioSystem* system = AudioSystem::Find()) system->ListenerDisabled(this);
}

} // namespace engine
