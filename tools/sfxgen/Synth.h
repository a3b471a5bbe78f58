#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sfx {

// Our own generator, so the output is the same on every platform and standard library.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next();
    float Uniform(float lo, float hi); // [lo, hi)
    float Noise() { return Uniform(-1.0f, 1.0f); }

private:
    uint64_t state_;
};

// A mono sound being built, at `rate` Hz. Times are in seconds.
struct Sound {
    int rate = 22050;
    std::vector<float> samples;

    Sound(int rateHz, float seconds);
    int Frames() const { return static_cast<int>(samples.size()); }
    int At(float seconds) const { return static_cast<int>(std::lround(seconds * static_cast<float>(rate))); }
    float Time(int frame) const { return static_cast<float>(frame) / static_cast<float>(rate); }
    // Adds `other` starting at `seconds`; with wrap, what runs past the end continues at the start
    // (loops whose tails cross the seam).
    void Mix(const Sound& other, float seconds, float gain = 1.0f, bool wrap = false);
};

// Envelopes.
float Decay(float t, float tau); // exp(-t / tau), 0 before t = 0
float Adsr(float t, float length, float attack, float decay, float sustain, float release);

// Oscillators by phase in cycles.
float Sine(double phase);
float Square(double phase, float duty = 0.5f); // zero-mean pulse
float Triangle(double phase);
float Saw(double phase);
float MidiHz(int note);

// Filters run in place over a whole sound. With `circular`, the filter runs over the sound twice and
// keeps the second pass, so the output of a loop is continuous across its seam.
void LowPass(Sound& s, float cutoffHz, bool circular = false);
void HighPass(Sound& s, float cutoffHz, bool circular = false);
void BandPass(Sound& s, float centreHz, float q);
void SoftClip(Sound& s, float drive);
void Normalize(Sound& s, float peak);
void FadeOut(Sound& s, float seconds);

bool WriteWav(const std::filesystem::path& file, const Sound& s, std::string& error);

} // namespace sfx
