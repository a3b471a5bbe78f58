#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// A decoded sound: 16-bit samples, interleaved when stereo, at the file's own rate. The mixer
// resamples while it plays (it steps by the pitch anyway), so a clip takes a quarter or less of the
// memory a float copy at the output rate would.
class AudioClip {
public:
    static constexpr int kMixerRate = 48000;

    // Decodes WAV (8/16/24/32-bit PCM, 32/64-bit float) or Ogg Vorbis, told apart by content. Mono
    // or stereo only. Returns null and fills `error` when the data is not a sound we can play.
    static std::shared_ptr<AudioClip> Decode(std::span<const uint8_t> bytes, std::string path,
                                             std::string& error);
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file, std::string& error);
    // Samples already in memory at `frequency` Hz (tests, generated sounds); held to -1..1.
    static std::shared_ptr<AudioClip> FromSamples(const std::vector<float>& interleaved, int channels,
                                                  int frequency, std::string path = {});

    int channels() const { return channels_; }
    // Samples per second per channel, as the sound was made.
    int frequency() const { return frequency_; }
    // Frames: one sample per channel.
    int64_t frames() const { return frames_; }
    float length() const { return static_cast<float>(static_cast<double>(frames_) / frequency_); }
    // One sample as -1..1; `frame` must be below frames() and `channel` below channels().
    float Sample(int64_t frame, int channel = 0) const {
        return pcm_[static_cast<size_t>(frame * channels_ + channel)] * (1.0f / 32768.0f);
    }
    const std::vector<int16_t>& pcm() const { return pcm_; }

    std::string path;

private:
    int channels_ = 1;
    int frequency_ = kMixerRate;
    int64_t frames_ = 0;
    std::vector<int16_t> pcm_;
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
