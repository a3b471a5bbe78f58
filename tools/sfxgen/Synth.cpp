/*
 * Builds mono sounds as float samples and turns them into 16-bit WAV files. A caller sizes a
 * Sound, fills it from the oscillators, envelopes and Rng, layers others in with Mix, then shapes
 * the result with filters that rewrite the samples in place. Floats may pass 1.0 along the way;
 * WriteWav clamps them, so Normalize belongs after the steps that add level.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

namespace sfx {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
} // namespace

uint32_t Rng::Next() {
    // xorshift64*
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

float Rng::Uniform(float lo, float hi) {
    // 24 bits fit a float exactly, so the largest fraction stays below 1: for -1 to 1 the top
    // value is about 0.9999999.
    return lo + (hi - lo) * static_cast<float>(Next() >> 8) / static_cast<float>(1u << 24);
}

Sound::Sound(int rateHz, float seconds)
    : rate(rateHz),
      samples(static_cast<size_t>(std::lround(std::max(0.0f, seconds) * static_cast<float>(rateHz))), 0.0f) {}

// Frames are added one for one without resampling, so both sounds need the same rate. An empty
// target returns early, which also keeps the modulo from dividing by zero. The second modulo
// handles negative starts: with n = 100, frame -30 lands on 70.
void Sound::Mix(const Sound& other, float seconds, float gain, bool wrap) {
    const int start = At(seconds);
    const int n = Frames();
    if (n == 0) return;
    for (int i = 0; i < other.Frames(); ++i) {
        int at = start + i;
        if (wrap)
            at = ((at % n) + n) % n;
        else if (at < 0 || at >= n)
            continue;
        samples[static_cast<size_t>(at)] += other.samples[static_cast<size_t>(i)] * gain;
    }
}

float Decay(float t, float tau) { return t < 0.0f ? 0.0f : std::exp(-t / tau); }

float Adsr(float t, float length, float attack, float decay, float sustain, float release) {
    if (t < 0.0f) return 0.0f;
    float level;
    if (t < attack)
        level = t / attack;
    else if (t < attack + decay)
        level = 1.0f - (1.0f - sustain) * (t - attack) / decay;
    else
        level = sustain;
    // Release starts at length, so the note sounds until length + release. With sustain 0.5,
    // length 1 and release 0.2, t = 1.1 gives 0.25.
    if (t > length) level *= std::max(0.0f, 1.0f - (t - length) / release);
    return level;
}

float Sine(double phase) { return static_cast<float>(std::sin(kTwoPi * phase)); }

float Square(double phase, float duty) {
    // Less the pulse's mean, so narrow pulses carry no offset.
    double f = phase - std::floor(phase);
    // At duty 0.25 the levels are 1.5 and -0.5, which average to zero over a cycle but peak above
    // 1.
    return (f < duty ? 1.0f : -1.0f) - (2.0f * duty - 1.0f);
}

float Triangle(double phase) {
    double f = phase - std::floor(phase);
    return static_cast<float>(f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f);
}

float Saw(double phase) {
    double f = phase - std::floor(phase);
    return static_cast<float>(2.0 * f - 1.0);
}

float MidiHz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

namespace {
// One-pole low pass over the sound; returns the state it ends with.
float OnePole(Sound& s, float a, float state, bool write) {
    for (float& x : s.samples) {
        state += a * (x - state);
        if (write) x = state;
    }
    return state;
}
float Coefficient(const Sound& s, float cutoffHz) {
    // Lies between 0 and 1 for a positive cutoff: 1000 Hz at 22050 Hz gives about 0.25.
    return 1.0f - std::exp(static_cast<float>(-kTwoPi) * cutoffHz / static_cast<float>(s.rate));
}
} // namespace

void LowPass(Sound& s, float cutoffHz, bool circular) {
    const float a = Coefficient(s, cutoffHz);
    // This pass leaves the samples untouched, so the second one filters the original input, not an
    // already filtered one.
    float state = circular ? OnePole(s, a, 0.0f, false) : 0.0f;
    OnePole(s, a, state, true);
}

void HighPass(Sound& s, float cutoffHz, bool circular) {
    Sound low = s;
    LowPass(low, cutoffHz, circular);
    for (size_t i = 0; i < s.samples.size(); ++i)
        s.samples[i] -= low.samples[i];
}

void BandPass(Sound& s, float centreHz, float q) {
    const double w = kTwoPi * centreHz / s.rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    // Coefficients are already divided by a0; b1 is zero for this shape, so x1 has no term below.
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (float& v : s.samples) {
        double x = v;
        double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        v = static_cast<float>(y);
    }
}

void SoftClip(Sound& s, float drive) {
    // Dividing by this keeps an input of 1 at 1; drive must not be zero.
    const float norm = std::tanh(drive);
    for (float& x : s.samples)
        x = std::tanh(x * drive) / norm;
}

void Normalize(Sound& s, float peak) {
    float largest = 0.0f;
    for (float x : s.samples)
        largest = std::max(largest, std::abs(x));
    if (largest <= 0.0f) return;
    for (float& x : s.samples)
        x *= peak / largest;
}

void FadeOut(Sound& s, float seconds) {
    const int n = std::min(s.Frames(), s.At(seconds));
    // Counts back from the last sample, which becomes exactly 0.
    for (int i = 0; i < n; ++i)
        s.samples[static_cast<size_t>(s.Frames() - 1 - i)] *= static_cast<float>(i) / n;
}

namespace {
void Put(std::ofstream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
} // namespace

bool WriteWav(const std::filesystem::path& file, const Sound& s, std::string& error) {
    std::ofstream out(file, std::ios::binary);
    if (!out) {
        error = file.string() + ": cannot be written";
        return false;
    }
    const uint32_t data = static_cast<uint32_t>(s.samples.size() * 2);
    out.write("RIFF", 4);
    // 36 is the header after this field: 4 for WAVE, 24 for the format chunk, 8 for the data
    // chunk's header.
    Put(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    Put(out, 1, 2); // PCM
    Put(out, 1, 2); // mono
    Put(out, static_cast<uint32_t>(s.rate), 4);
    Put(out, static_cast<uint32_t>(s.rate * 2), 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, data, 4);
    for (float x : s.samples) {
        long v = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
        Put(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(v))), 2);
    }
    if (!out) {
        error = file.string() + ": write failed";
        return false;
    }
    return true;
}

} // namespace sfx
