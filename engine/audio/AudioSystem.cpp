/*
 * Feeds the mixer from one of two clocks: the device callback when a device opened, or the end of
 * each engine frame when none did. Both paths go through Produce, which renders and then shows the
 * buffer to the tap under the tap's own lock. EndFrame updates tracked sources from the listener's
 * pose, mixes if running silent, frees finished voices, and then drops sources with nothing left
 * to play.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioSystem::AudioSystem(AudioOutput output) : scratch_(2 * 1024) {
    // Counting from the engine's present time keeps the first silent mix from rendering all the
    // time that passed before this system existed.
    if (Engine::HasCurrent()) lastRealTime_ = Engine::Current().clock().unscaledTime;
    if (output == AudioOutput::Device) {
        std::string why;
        device_ = SdlAudioDevice::Open([this](float* stereo, int frames) { Produce(stereo, frames); }, why);
        if (device_)
            Log::Info("audio: playing through SDL's '", device_->driver(), "' driver");
        else
            Log::Warning("audio: ", why, "; running silent");
    }
}

AudioSystem::~AudioSystem() {
    // The callback must stop before the mixer it reads goes away.
    device_.reset();
}

AudioSystem& AudioSystem::Get() {
    Engine& e = Engine::Current();
    if (AudioSystem* s = e.GetSystem<AudioSystem>()) return *s;
    return e.AddSystem<AudioSystem>();
}

AudioSystem* AudioSystem::Find() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<AudioSystem>() : nullptr;
}

void AudioSystem::Suspend(bool suspend) {
    mixer_.SetSuspended(suspend);
    if (device_) device_->SetPaused(suspend);
}

AudioListener* AudioSystem::activeListener() const {
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
        if (AudioListener* l = it->get()) return l;
    return nullptr;
}

ListenerPose AudioSystem::listenerPose() const {
    ListenerPose pose;
    if (AudioListener* l = activeListener()) {
        pose.position = l->transform().position();
        pose.right = l->transform().right();
    }
    return pose;
}

// Waits for a tap call in progress, so the old tap is no longer running once this returns. A tap
// must not call SetTap itself, as the lock is not recursive.
void AudioSystem::SetTap(Tap tap) {
    std::lock_guard lock(tapMutex_);
    tap_ = std::move(tap);
}

void AudioSystem::Produce(float* stereo, int frames) {
    mixer_.Render(stereo, frames);
    std::lock_guard lock(tapMutex_);
    if (tap_ && !mixer_.suspended()) tap_(stereo, frames);
}

void AudioSystem::Track(AudioSource* source) {
    for (const auto& r : tracked_)
        if (r.get() == source) return;
    tracked_.emplace_back(source);
}

void AudioSystem::AddTemporary(AudioSource* source) { temporaries_.emplace_back(source); }

void AudioSystem::ListenerEnabled(AudioListener* listener) {
    // Taking the listener out first keeps it from being listed twice or reported as its own rival.
    std::erase_if(listeners_, [listener](const Ref<AudioListener>& r) { return !r || r.get() == listener; });
    if (AudioListener* other = activeListener())
        Log::Warning("two audio listeners are enabled ('", other->gameObject().Path(), "' and '",
                     listener->gameObject().Path(), "'); '", listener->gameObject().Path(),
                     "', the most recently enabled, is used");
    listeners_.emplace_back(listener);
}

void AudioSystem::ListenerDisabled(AudioListener* listener) {
    std::erase_if(listeners_, [listener](const Ref<AudioListener>& r) { return !r || r.get() == listener; });
}

void AudioSystem::MixSilently() {
    const double now = Engine::Current().clock().unscaledTime;
    const double delta = std::max(0.0, now - lastRealTime_);
    lastRealTime_ = now;
    if (mixer_.suspended()) return; // suspended time is not owed afterwards
    runningTime_ += delta;
    // Rounding the running total (not each frame) keeps the clock exact over long runs.
    const int64_t due = std::llround(runningTime_ * Mixer::kRate) - silentFrames_;
    // The scratch buffer's 2048 floats hold 1024 stereo frames, so 2500 frames due are mixed as
    // 1024, 1024 and 452.
    const int chunk = static_cast<int>(scratch_.size() / 2);
    for (int64_t left = due; left > 0;) {
        int n = static_cast<int>(std::min<int64_t>(left, chunk));
        Produce(scratch_.data(), n);
        left -= n;
        silentFrames_ += n;
    }
}

void AudioSystem::EndFrame() {
    const ListenerPose pose = listenerPose();
    // Refreshing before the silent mix lets it use this frame's settings; collecting after it
    // frees voices that ended in it.
    for (const auto& r : tracked_)
        if (AudioSource* s = r.get()) s->Refresh(pose);
    if (!device_) MixSilently();
    mixer_.Collect();
    std::erase_if(temporaries_, [](const Ref<AudioSource>& r) {
        AudioSource* s = r.get();
        if (!s) return true;
        if (s->isPlaying()) return false;
        Destroy(&s->gameObject());
        return true;
    });
    // A source without voices leaves the list, so it must be tracked again when it next plays.
    std::erase_if(tracked_, [](const Ref<AudioSource>& r) { return !r || !r->HasVoices(); });
}

} // namespace engine
