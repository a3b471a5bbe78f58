#pragma once

#include "engine/audio/AudioClip.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// What a voice is doing, as the main thread sees it. None: finished, stopped or never started.
enum class VoiceState { None, Scheduled, Playing, Paused };

struct VoiceParams {
    float gainLeft = 1.0f; // final gains: volume, distance and pan folded in; 0 while muted
    float gainRight = 1.0f;
    float pitch = 1.0f; // playback rate; 0 (or less) holds the position in silence
    bool loop = false;
    bool paused = false;
};

// Our software mixer: clips play as voices, each resampled from its own rate and summed into float
// stereo at the output rate. The main
// thread starts, changes and stops voices; the output (device callback or the silent backend)
// calls Render. One lock guards the voice list; nothing in Render allocates or frees.
class Mixer {
public:
    using VoiceId = uint64_t; // 0 is no voice
    static constexpr int kRate = AudioClip::kMixerRate;
    // Gains glide at most this many frames from 0 to 1, so fades, pans and mutes do not click.
    static constexpr int kGlideFrames = 480;
    // Beyond this many voices a new one takes the place of the oldest that does not loop, so a
    // runaway caller cannot stall the audio thread; when every voice loops the new one is refused.
    static constexpr size_t kMaxVoices = 256;

    // Main thread.
    // Plays `clip` from `offsetSeconds` into it. `startSample` is the clock frame at which the first
    // sample sounds; one that has passed (or -1) means as soon as possible. Returns 0 for no clip
    // (or no room, see kMaxVoices).
    VoiceId Start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, int64_t startSample = -1,
                  double offsetSeconds = 0.0);
    void Set(VoiceId id, const VoiceParams& params);
    // Moves the start of a voice that has not begun yet.
    void SetStartSample(VoiceId id, int64_t startSample);
    void Seek(VoiceId id, double seconds);
    void Stop(VoiceId id);
    void StopAll();
    VoiceState State(VoiceId id) const;
    double Position(VoiceId id) const; // seconds into the clip
    // Frees the voices that have played out; the clips they hold are released on this thread.
    void Collect();
    size_t VoiceCount() const;
    // What every live voice is doing, oldest first: what a listener would hear, for tests and meters.
    struct VoiceInfo {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        VoiceState state = VoiceState::None;
    };
    std::vector<VoiceInfo> Voices() const;

    // Output side: writes `frames` interleaved stereo frames and advances the clock, or writes
    // silence and holds the clock (and every voice) while suspended.
    void Render(float* out, int frames);

    void SetSuspended(bool suspended) { suspended_ = suspended; }
    bool suspended() const { return suspended_; }
    // The audio clock: frames mixed so far, and the same in seconds.
    int64_t SamplesMixed() const { return mixed_; }
    double DspTime() const { return static_cast<double>(mixed_.load()) / kRate; }

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        int64_t startSample = 0;
        double position = 0.0;                   // frames into the clip, at its rate
        float gainLeft = 0.0f, gainRight = 0.0f; // as applied to the last frame mixed
        bool started = false;
        bool finished = false;
    };
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    static void Mix(Voice& v, float* out, int first, int frames);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::atomic<int64_t> mixed_{0};
    std::atomic<bool> suspended_{false};
    VoiceId nextId_ = 1;
};

} // namespace engine
