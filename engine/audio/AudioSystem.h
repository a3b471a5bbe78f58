#pragma once

#include "engine/audio/Mixer.h"
#include "engine/audio/Spatial.h"
#include "engine/core/Engine.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class AudioSource;
class AudioListener;
class SdlAudioDevice;

enum class AudioOutput {
    // No sound; the clock advances by exactly the real time of each engine frame, so headless runs
    // and tests hear (and schedule) the same thing every time.
    Silent,
    // The system's device through SDL; falls back to Silent when there is none.
    Device,
};

// The engine's audio area: owns the mixer and its output, follows the one active listener and
// brings every playing source's voices up to date at the end of each frame. Components add it
// (silent) on first use; a host that wants sound adds it with AudioOutput::Device first.
class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(AudioOutput output = AudioOutput::Silent);
    ~AudioSystem() override;

    // The current engine's audio system, added on first use.
    static AudioSystem& Get();
    // The current engine's audio system if it has one.
    static AudioSystem* Find();

    // What actually plays: Device only when a device opened.
    AudioOutput output() const { return device_ ? AudioOutput::Device : AudioOutput::Silent; }
    Mixer& mixer() { return mixer_; }

    // A suspended system mixes nothing and its clock stands still (the app went to the background).
    void Suspend(bool suspend);
    bool suspended() const { return mixer_.suspended(); }

    // The most recently enabled listener that is still enabled, or null.
    AudioListener* activeListener() const;
    // Its pose; the world origin facing +z when there is none.
    ListenerPose listenerPose() const;

    // Sees every mixed buffer, on the thread that mixes it (tests, level meters). Empty to remove.
    using Tap = std::function<void(const float* stereo, int frames)>;
    void SetTap(Tap tap);

    void EndFrame() override;

private:
    friend class AudioSource;
    friend class AudioListener;
    void Track(AudioSource* source);
    void AddTemporary(AudioSource* source);
    void ListenerEnabled(AudioListener* listener);
    void ListenerDisabled(AudioListener* listener);
    void Produce(float* stereo, int frames);
    void MixSilently();

    Mixer mixer_;
    std::unique_ptr<SdlAudioDevice> device_;
    std::vector<Ref<AudioSource>> tracked_;
    std::vector<Ref<AudioSource>> temporaries_;
    std::vector<Ref<AudioListener>> listeners_; // enabled ones, in the order they were enabled
    std::mutex tapMutex_;
    Tap tap_;
    // Silent output: real time seen while running, and the frames that stand for it.
    double lastRealTime_ = 0.0;
    double runningTime_ = 0.0;
    int64_t silentFrames_ = 0;
    std::vector<float> scratch_;
};

} // namespace engine
