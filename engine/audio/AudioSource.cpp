/*
 * Plays clips through the shared mixer. A source keeps voice ids, one for the main clip and a list
 * for one-shots, along with a pause flag and a start time; the mixer holds the playing state.
 * Starting a voice computes its gains from the listener pose and registers the source with the
 * audio system, and Refresh later pushes current settings into running voices and drops ids whose
 * voice has ended. Id 0 means no voice.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serialize/Fields.h"

#include <cmath>

namespace engine {

CONVOY_REGISTER(AudioSource)

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip);
    t.Field("volume", &AudioSource::volume);
    t.Field("pitch", &AudioSource::pitch);
    t.Field("loop", &AudioSource::loop);
    t.Field("mute", &AudioSource::mute);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("spatialBlend", &AudioSource::spatialBlend);
    t.Field("minDistance", &AudioSource::minDistance);
    t.Field("maxDistance", &AudioSource::maxDistance);
    t.Field("rolloffMode", &AudioSource::rolloffMode);
    t.Field("panStereo", &AudioSource::panStereo);
    t.Operation("Play", &AudioSource::Play);
    t.Operation("Stop", &AudioSource::Stop);
    t.Operation("Pause", &AudioSource::Pause);
    t.Operation("UnPause", &AudioSource::UnPause);
}

namespace {
// Converts seconds on the audio clock to a count of output samples. A time that is not finite
// gives -1, the value Play passes for an unscheduled start.
int64_t ToSample(double dspTime) {
    if (!std::isfinite(dspTime)) return -1;
    return static_cast<int64_t>(std::llround(dspTime * Mixer::kRate));
}
} // namespace

VoiceParams AudioSource::Params(const ListenerPose& pose, float scale, bool loops) const {
    VoiceParams p;
    SpatialSettings s{spatialBlend, minDistance, maxDistance, panStereo, rolloffMode};
    StereoGains g = SpatialGains(volume, transform().position(), pose, s);
    // The negated comparison also catches NaN. Muting only zeroes the gains; it neither stops nor
    // pauses the voice.
    if (!(scale > 0.0f) || !std::isfinite(scale) || mute) scale = 0.0f;
    p.gainLeft = g.left * scale;
    p.gainRight = g.right * scale;
    p.pitch = pitch;
    p.loop = loops;
    p.paused = paused_;
    return p;
}

// Both refusals return before anything changes, so a main voice that is already playing goes on.
void AudioSource::StartVoice(int64_t startSample) {
    if (!IsActiveAndEnabled()) {
        Log::Warning("audio source on '", gameObject().Path(), "' is not active and enabled; it cannot play");
        return;
    }
    if (!clip) {
        Log::Warning("audio source on '", gameObject().Path(), "' has no clip to play");
        return;
    }
    AudioSystem& system = AudioSystem::Get();
    Mixer& mixer = system.mixer();
    // There is one main voice, so a new start replaces it, while one-shots keep playing.
    if (voice_) mixer.Stop(voice_);
    // Must come before Params, which copies the flag into the new voice. One-shots that were
    // paused resume with the next Refresh.
    paused_ = false;
    voice_ = mixer.Start(clip, Params(system.listenerPose(), 1.0f, loop), startSample, startTime_);
    // A start time is used once: after SetTime(2) on a silent source, the first Play begins at 2
    // seconds and the next at 0.
    startTime_ = 0.0f;
    system.Track(this);
}

void AudioSource::Play() { StartVoice(-1); }

void AudioSource::PlayScheduled(double dspTime) { StartVoice(ToSample(dspTime)); }

void AudioSource::SetScheduledStartTime(double dspTime) {
    if (AudioSystem* system = AudioSystem::Find(); system && voice_)
        system->mixer().SetStartSample(voice_, ToSample(dspTime));
}

// Ends the main voice and the one-shots. The ids are forgotten even when there is no audio system,
// so shutdown order does not matter here.
void AudioSource::Stop() {
    paused_ = false;
    startTime_ = 0.0f;
    AudioSystem* system = AudioSystem::Find();
    if (system) {
        if (voice_) system->mixer().Stop(voice_);
        for (const OneShot& s : oneShots_)
            system->mixer().Stop(s.voice);
    }
    voice_ = 0;
    oneShots_.clear();
}

void AudioSource::Pause() {
    // With no voice to hold, the flag must stay clear: PlayOneShot does not reset it, so a later
    // one-shot would start paused.
    if (paused_ || !HasVoices()) return;
    paused_ = true;
    // Sends the flag to the voices now instead of at the next regular refresh.
    Refresh(AudioSystem::Get().listenerPose());
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    if (AudioSystem* system = AudioSystem::Find()) Refresh(system->listenerPose());
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale) {
    if (!shot) {
        Log::Warning("PlayOneShot on '", gameObject().Path(), "' without a clip");
        return;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning("audio source on '", gameObject().Path(), "' is not active and enabled; it cannot play");
        return;
    }
    AudioSystem& system = AudioSystem::Get();
    Mixer::VoiceId id =
        system.mixer().Start(std::move(shot), Params(system.listenerPose(), volumeScale, false));
    // The scale is kept with the id because Refresh computes the gains anew and would otherwise
    // lose it.
    if (id) oneShots_.push_back({id, volumeScale});
    system.Track(this);
}

bool AudioSource::isPlaying() const {
    AudioSystem* system = AudioSystem::Find();
    if (!system || paused_) return false;
    return HasVoices();
}

// Counts paused voices too, unlike isPlaying. The mixer is asked because an id stays here after
// its voice ends, until Refresh removes it.
bool AudioSource::HasVoices() const {
    AudioSystem* system = AudioSystem::Find();
    if (!system) return false;
    const Mixer& mixer = system->mixer();
    if (voice_ && mixer.State(voice_) != VoiceState::None) return true;
    for (const OneShot& s : oneShots_)
        if (mixer.State(s.voice) != VoiceState::None) return true;
    return false;
}

float AudioSource::time() const {
    AudioSystem* system = AudioSystem::Find();
    if (system && voice_ && system->mixer().State(voice_) != VoiceState::None)
        return static_cast<float>(system->mixer().Position(voice_));
    return startTime_;
}

// Moves a live voice at once; otherwise the time is remembered for the next start. Negative or
// non-finite times become 0.
void AudioSource::SetTime(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    AudioSystem* system = AudioSystem::Find();
    if (system && voice_ && system->mixer().State(voice_) != VoiceState::None)
        system->mixer().Seek(voice_, seconds);
    else
        startTime_ = seconds;
}

void AudioSource::Refresh(const ListenerPose& pose) {
    Mixer& mixer = AudioSystem::Get().mixer();
    if (voice_) {
        if (mixer.State(voice_) == VoiceState::None)
            voice_ = 0;
        else
            mixer.Set(voice_, Params(pose, 1.0f, loop));
    }
    // One pass both drops finished one-shots and updates the rest. They never loop, whatever the
    // source's loop setting.
    std::erase_if(oneShots_, [&](const OneShot& s) {
        if (mixer.State(s.voice) == VoiceState::None) return true;
        mixer.Set(s.voice, Params(pose, s.scale, false));
        return false;
    });
}

AudioSource* AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vector3 position, float volume) {
    if (!clip) {
        Log::Warning("PlayClipAtPoint without a clip");
        return nullptr;
    }
    GameObject* o = GameObject::Create("One shot audio");
    // The position and the settings below are set before Play, because the first gains are
    // computed from them. The clip is assigned after AddComponent, so OnEnable has nothing to
    // start by itself.
    o->transform().SetPosition(position);
    auto* source = o->AddComponent<AudioSource>();
    source->clip = std::move(clip);
    source->volume = volume;
    source->spatialBlend = 1.0f;
    source->Play();
    AudioSystem::Get().AddTemporary(source);
    return source;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

// After OnDisable has run there are no ids left, so this second Stop reaches no voice.
void AudioSource::OnDestroy() { Stop(); }

} // namespace engine
