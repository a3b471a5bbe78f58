/*
 * Keeps the playing voices in one list, in the order they were started, and sums them into stereo
 * blocks. Control calls edit a voice under the lock, and Render picks the change up at its next
 * block. Render only marks a voice as finished; Collect removes it later, so the output thread
 * does not release clips. The clock moves only in Render, and scheduled starts are measured
 * against it.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kGlideStep = 1.0f / Mixer::kGlideFrames;

// Moves a gain by at most 1/480 per frame, so a drop from 1 to 0.25 takes about 360 frames. The
// min and max stop it from overshooting the target.
float Glide(float current, float target) {
    if (current < target) return std::min(target, current + kGlideStep);
    if (current > target) return std::max(target, current - kGlideStep);
    return current;
}

// Negative, infinite and NaN pitches become 0, which Mix treats as a hold, so they cannot spoil a
// voice's position.
float Step(float pitch) { return pitch > 0.0f && std::isfinite(pitch) ? pitch : 0.0f; }
} // namespace

// The caller must hold the lock, and the pointer is good only until the list changes.
Mixer::Voice* Mixer::Find(VoiceId id) {
    for (Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const {
    for (const Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

Mixer::VoiceId Mixer::Start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params,
                            int64_t startSample, double offsetSeconds) {
    // Refusing empty clips means every voice has at least one frame, which the divisions by clip
    // length in Seek and Mix rely on.
    if (!clip || clip->frames() == 0) return 0;
    Voice v;
    v.clip = std::move(clip);
    v.params = params;
    v.startSample = startSample;
    // Seconds become frames at the clip's own rate: 0.5 s into a 22050 Hz clip is frame 11025.
    double offset = std::isfinite(offsetSeconds) ? offsetSeconds * v.clip->frequency() : 0.0;
    v.position = std::clamp(offset, 0.0, static_cast<double>(v.clip->frames()));
    // A new voice starts at its level; only later changes glide.
    v.gainLeft = params.gainLeft;
    v.gainRight = params.gainRight;
    std::shared_ptr<const AudioClip> evicted; // released after the lock
    std::lock_guard lock(mutex_);
    // Finished voices count towards the limit until Collect runs. The list is in start order, so
    // the first voice that does not loop is the oldest such voice.
    if (voices_.size() >= kMaxVoices) {
        auto oldest =
            std::find_if(voices_.begin(), voices_.end(), [](const Voice& o) { return !o.params.loop; });
        if (oldest == voices_.end()) return 0;
        evicted = std::move(oldest->clip);
        voices_.erase(oldest);
    }
    // Ids are not reused, so an id kept after its voice is gone finds nothing instead of a newer
    // voice.
    v.id = nextId_++;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

// Replaces the whole set of parameters, pause and loop included. The applied gains stay as they
// are and glide to the new ones in Mix.
void Mixer::Set(VoiceId id, const VoiceParams& params) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->params = params;
}

void Mixer::SetStartSample(VoiceId id, int64_t startSample) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id); v && !v->started) v->startSample = startSample;
}

void Mixer::Seek(VoiceId id, double seconds) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id); v && !v->finished) {
        double frames = static_cast<double>(v->clip->frames());
        double p = std::isfinite(seconds) ? seconds * v->clip->frequency() : 0.0;
        // A loop wraps, so frame 250 of a 100-frame clip becomes 50; a one-shot stops at 100, its
        // end, and finishes when next mixed at a nonzero pitch.
        v->position = v->params.loop ? std::fmod(std::max(0.0, p), frames) : std::clamp(p, 0.0, frames);
    }
}

void Mixer::Stop(VoiceId id) {
    std::shared_ptr<const AudioClip> clip; // freed outside the lock
    std::lock_guard lock(mutex_);
    auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    if (it == voices_.end()) return;
    clip = std::move(it->clip);
    voices_.erase(it);
}

void Mixer::StopAll() {
    // Declared before the lock, so the voices and their clips are destroyed after it is released.
    std::vector<Voice> gone;
    std::lock_guard lock(mutex_);
    gone.swap(voices_);
}

VoiceState Mixer::State(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(id);
    if (!v || v->finished) return VoiceState::None;
    // Pause is tested first, so a paused voice still waiting for its start reports Paused, not
    // Scheduled.
    if (v->params.paused) return VoiceState::Paused;
    return v->started ? VoiceState::Playing : VoiceState::Scheduled;
}

double Mixer::Position(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(id);
    return v && !v->finished ? v->position / v->clip->frequency() : 0.0;
}

void Mixer::Collect() {
    std::vector<Voice> done;
    {
        std::lock_guard lock(mutex_);
        // The stable form keeps the remaining voices in start order, which eviction in Start
        // depends on.
        auto it =
            std::stable_partition(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.finished; });
        done.assign(std::make_move_iterator(it), std::make_move_iterator(voices_.end()));
        voices_.erase(it, voices_.end());
    }
    // `done` releases its clips here, outside the lock.
}

// Includes finished voices not yet collected, which Voices leaves out.
size_t Mixer::VoiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

std::vector<Mixer::VoiceInfo> Mixer::Voices() const {
    std::lock_guard lock(mutex_);
    std::vector<VoiceInfo> out;
    out.reserve(voices_.size());
    for (const Voice& v : voices_) {
        if (v.finished) continue;
        VoiceState state = v.params.paused ? VoiceState::Paused
                           : v.started     ? VoiceState::Playing
                                           : VoiceState::Scheduled;
        out.push_back({v.id, v.clip, v.params, state});
    }
    return out;
}

void Mixer::Render(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    if (frames <= 0 || suspended_) return;
    std::lock_guard lock(mutex_);
    const int64_t blockStart = mixed_;
    for (Voice& v : voices_) {
        // A paused voice is skipped before its start is checked; if that time passes meanwhile, it
        // begins with the first block after it resumes.
        if (v.finished || v.params.paused) continue;
        int first = 0;
        if (!v.started) {
            // With a block of 512 frames starting at 1000, a start at 1200 gives first = 200, one
            // at 1512 waits for the next block, and one already past gives 0.
            if (v.startSample >= blockStart + frames) continue;
            first = static_cast<int>(std::max<int64_t>(0, v.startSample - blockStart));
            v.started = true;
        }
        Mix(v, out, first, frames);
    }
    mixed_ += frames;
}

void Mixer::Mix(Voice& v, float* out, int first, int frames) {
    const AudioClip& clip = *v.clip;
    const int64_t n = clip.frames();
    const int16_t* s = clip.pcm().data();
    const int channels = clip.channels();
    // Position counts the clip's own frames; one output frame moves it by the pitch at the clip's rate.
    const double step = Step(v.params.pitch) * clip.frequency() / kRate;
    const float targetLeft = v.params.gainLeft, targetRight = v.params.gainRight;
    if (step == 0.0) {
        // Held in silence; the level still settles so a later resume does not jump.
        v.gainLeft = targetLeft;
        v.gainRight = targetRight;
        return;
    }
    const bool loop = v.params.loop;
    // Neighbours wrap round a loop and repeat the end sample of a one-shot.
    auto frameAt = [n, loop](int64_t k) {
        // At frame 99 of 100, a loop reads frames 98, 99, 0 and 1, while a one-shot reads 98, 99,
        // 99 and 99.
        if (k < 0) return loop ? k + n : 0;
        if (k >= n) return loop ? k - n : n - 1;
        return k;
    };
    constexpr float kScale = 1.0f / 32768.0f;
    for (int i = first; i < frames; ++i) {
        if (v.position >= static_cast<double>(n)) {
            if (!loop) break;
            // A remainder is used because at a high pitch one step can pass the end by more than a
            // whole clip.
            v.position = std::fmod(v.position, static_cast<double>(n));
        }
        const int64_t k = static_cast<int64_t>(v.position);
        const float t = static_cast<float>(v.position - static_cast<double>(k));
        v.gainLeft = Glide(v.gainLeft, targetLeft);
        v.gainRight = Glide(v.gainRight, targetRight);
        float side[2];
        // On a whole frame the curve would return the sample itself, so it is read directly.
        if (t == 0.0f) {
            for (int c = 0; c < channels; ++c)
                side[c] = s[k * channels + c] * kScale;
        } else {
            // Catmull-Rom through the four samples around the position: smooth enough to lift the
            // 22.05 kHz files we ship to the output rate, and cheap.
            const int64_t k0 = frameAt(k - 1) * channels, k1 = k * channels, k2 = frameAt(k + 1) * channels,
                          k3 = frameAt(k + 2) * channels;
            for (int c = 0; c < channels; ++c) {
                const float p0 = s[k0 + c] * kScale, p1 = s[k1 + c] * kScale, p2 = s[k2 + c] * kScale,
                            p3 = s[k3 + c] * kScale;
                // Coefficients of the cubic in t, which gives p1 at t = 0 and p2 at t = 1, so
                // neighbouring segments join without a jump.
                const float a = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
                const float b = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
                const float d = -0.5f * p0 + 0.5f * p2;
                side[c] = ((a * t + b) * t + d) * t + p1;
            }
        }
        // Mono plays on both sides; side[1] is filled only for stereo and must not be read
        // otherwise.
        const float left = side[0], right = channels == 2 ? side[1] : side[0];
        out[2 * i] += left * v.gainLeft;
        out[2 * i + 1] += right * v.gainRight;
        v.position += step;
    }
    // Finished as soon as the last frame has sounded, not a block later; a loop reads as wrapped.
    if (v.position >= static_cast<double>(n)) {
        if (loop)
            v.position = std::fmod(v.position, static_cast<double>(n));
        else
            v.finished = true;
    }
}

} // namespace engine
