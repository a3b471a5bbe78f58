#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// A decoded sound: float samples, interleaved when stereo, at the mixer's rate. Files at other rates
// are resampled once on load so that playback only ever steps by the pitch.
class AudioClip {
public:
    static constexpr int kMixerRate = 48000;

    // Decodes WAV (8/16/24/32-bit PCM, 32/64-bit float) or Ogg Vorbis, told apart by content. Mono
    // or stereo only. Returns null and fills `error` when the data is not a sound we can play.
    static std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, std::string path,
                                             std::string& error);
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file, std::string& error);
    // Samples already in memory at `frequency` Hz (tests, generated sounds).
    static std::shared_ptr<AudioClip> FromSamples(std::vector<float> interleaved, int channels, int frequency,
                                                  std::string path = {});

    int channels() const { return channels_; }
    // The rate of samples(): always the mixer's.
    int frequency() const { return kMixerRate; }
    // Frames: one sample per channel.
    int64_t frames() const { return frames_; }
    float length() const { return static_cast<float>(frames_) / kMixerRate; }
    const std::vector<float>& samples() const { return samples_; }

    std::string path;

private:
    int channels_ = 1;
    int64_t frames_ = 0;
    std::vector<float> samples_;
};

class ReadContext;
template <class A>
struct AssetLoader;

// Clip fields are authored as content paths ("sounds/pistol_shot.wav"); each file is decoded once
// per content library.
template <>
struct AssetLoader<AudioClip> {
    static std::shared_ptr<AudioClip> Load(const std::string& path, ReadContext& ctx);
};

} // namespace engine
