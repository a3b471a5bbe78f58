#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/Spatial.h"
#include "engine/core/Component.h"

#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Plays clips from its object. Field changes take effect at the end of the frame; the source keeps
// its voice in step with its position and the active listener. Disabling or destroying the source
// stops everything it plays.
class AudioSource : public Behaviour {
    CONVOY_COMPONENT(AudioSource, Behaviour)
public:
    static void Reflect(TypeBuilder<AudioSource>& t);

    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f; // 0..1
    float pitch = 1.0f;  // playback rate; 0 holds the sound silent where it is
    bool loop = false;
    bool mute = false;         // silent, but time runs on
    bool playOnAwake = true;   // start `clip` whenever the source becomes active and enabled
    float spatialBlend = 0.0f; // 0 = 2D, 1 = 3D
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float panStereo = 0.0f; // -1..1, for the 2D part

    // Starts `clip` from the beginning (or from a time set while stopped), replacing what played.
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Plays `shot` once on top of whatever plays, following this source's volume, pitch, mute and
    // position; Stop ends it too.
    void PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale = 1.0f);
    // Plays `clip` so that it starts exactly at `dspTime` on the audio clock (AudioSettings::DspTime).
    void PlayScheduled(double dspTime);
    // Moves the start of a scheduled clip that has not begun.
    void SetScheduledStartTime(double dspTime);

    // Playing, or waiting for a scheduled start, or a one-shot still sounding. False while paused.
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const;
    void SetTime(float seconds);

    // A temporary 3D source at `position` that removes its object once the clip has played. Returns
    // it so that callers can adjust pitch or distances before the end of the frame.
    static AudioSource* PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vector3 position,
                                        float volume = 1.0f);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    struct OneShot {
        Mixer::VoiceId voice;
        float scale;
    };
    VoiceParams Params(const ListenerPose& pose, float scale, bool loops) const;
    void Refresh(const ListenerPose& pose);
    bool HasVoices() const;
    void StartVoice(int64_t startSample);

    Mixer::VoiceId voice_ = 0;
    std::vector<OneShot> oneShots_;
    float startTime_ = 0.0f; // where the next Play begins
    bool paused_ = false;
};

} // namespace engine
