#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audiotest {

// Clips at the mixer's rate.
// A clip made at 1.0 plays back at this: its largest 16-bit sample.
constexpr float kFullScale = 32767.0f / 32768.0f;

std::shared_ptr<engine::AudioClip> Constant(int frames, float value, int channels = 1);
std::shared_ptr<engine::AudioClip> Ramp(int frames); // sample i = (i + 1) / frames
std::shared_ptr<engine::AudioClip> Sine(int frames, float hz, float amplitude = 1.0f);

// Renders `frames` stereo frames in blocks, the way a device would ask for them.
std::vector<float> Render(engine::Mixer& mixer, int frames, int block = 512);
// Index of the first frame whose left or right sample is not zero, or -1.
int64_t FirstSound(const std::vector<float>& stereo);
int64_t SoundingFrames(const std::vector<float>& stereo);
// Every sample of a clip as -1..1, interleaved.
std::vector<float> Samples(const engine::AudioClip& clip);
int ZeroCrossings(const std::vector<float>& samples, int channels, int channel);

// WAV bytes: `format` 1 = PCM, 3 = float; samples are written at `bits`.
std::vector<uint8_t> Wav(const std::vector<float>& interleaved, int channels, int rate, int bits = 16,
                         int format = 1);

std::string DataPath(const std::string& name);

} // namespace audiotest
