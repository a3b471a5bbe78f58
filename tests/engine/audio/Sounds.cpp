/*
 * Makes the audio the tests play and measures what comes out. Clip makers fill float vectors and
 * pass them to AudioClip::FromSamples at the mixer's rate, while Render drains a mixer into one
 * interleaved stereo vector that FirstSound and SoundingFrames read as left/right pairs. Wav
 * builds a whole RIFF file in memory from float samples, with its byte order spelled out by the
 * two Put helpers.
 */
#include "Sounds.h"

#include "support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace audiotest {

using engine::AudioClip;

std::shared_ptr<AudioClip> Constant(int frames, float value, int channels) {
    return AudioClip::FromSamples(std::vector<float>(static_cast<size_t>(frames * channels), value), channels,
                                  AudioClip::kMixerRate);
}

std::shared_ptr<AudioClip> Ramp(int frames) {
    std::vector<float> s(static_cast<size_t>(frames));
    // Counting from 1 keeps silence out of the ramp and ends it on full level: 4 frames give 0.25,
    // 0.5, 0.75, 1.
    for (int i = 0; i < frames; ++i)
        s[static_cast<size_t>(i)] = static_cast<float>(i + 1) / frames;
    return AudioClip::FromSamples(std::move(s), 1, AudioClip::kMixerRate);
}

std::shared_ptr<AudioClip> Sine(int frames, float hz, float amplitude) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        s[static_cast<size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / AudioClip::kMixerRate));
    return AudioClip::FromSamples(std::move(s), 1, AudioClip::kMixerRate);
}

std::vector<float> Render(engine::Mixer& mixer, int frames, int block) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    // The last block may be short: 1000 frames at 512 are asked for as 512 and 488. A block must
    // be positive, or the loop would not advance.
    for (int at = 0; at < frames; at += block) {
        int n = std::min(block, frames - at);
        mixer.Render(out.data() + static_cast<size_t>(at) * 2, n);
    }
    return out;
}

int64_t FirstSound(const std::vector<float>& stereo) {
    // Testing i + 1 keeps both reads in range and makes an empty vector fall straight through to
    // -1.
    for (size_t i = 0; i + 1 < stereo.size(); i += 2)
        if (stereo[i] != 0.0f || stereo[i + 1] != 0.0f) return static_cast<int64_t>(i / 2);
    return -1;
}

int64_t SoundingFrames(const std::vector<float>& stereo) {
    int64_t n = 0;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2)
        if (stereo[i] != 0.0f || stereo[i + 1] != 0.0f) ++n;
    return n;
}

std::vector<float> Samples(const AudioClip& clip) {
    std::vector<float> out;
    out.reserve(clip.pcm().size());
    for (int16_t s : clip.pcm())
        out.push_back(s / 32768.0f);
    return out;
}

int ZeroCrossings(const std::vector<float>& samples, int channels, int channel) {
    int n = 0;
    // Starts at the channel's second frame so there is a previous sample to compare with. Zero
    // counts as positive, so 0.5, 0, -0.5 is one crossing.
    for (size_t i = static_cast<size_t>(channels + channel); i < samples.size();
         i += static_cast<size_t>(channels))
        if ((samples[i - static_cast<size_t>(channels)] < 0.0f) != (samples[i] < 0.0f)) ++n;
    return n;
}

namespace {
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, giving little-endian order: 0x11223344 is stored as 44 33 22 11.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
} // namespace

std::vector<uint8_t> Wav(const std::vector<float>& interleaved, int channels, int rate, int bits,
                         int format) {
    std::vector<uint8_t> data;
    for (float s : interleaved) {
        // Format 3 copies each float's 32 bits whatever `bits` says, so callers pass 32 to keep
        // the header in step.
        if (format == 3) {
            uint32_t u;
            std::memcpy(&u, &s, 4);
            Put32(data, u);
        } else if (bits == 8) {
            // Eight-bit WAV samples are unsigned around 128: -1, 0 and 1 become 1, 128 and 255.
            data.push_back(static_cast<uint8_t>(std::lround(s * 127.0f) + 128));
        } else if (bits == 16) {
            Put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0f))));
        } else if (bits == 24) {
            int32_t v = static_cast<int32_t>(std::lround(s * 8388607.0f));
            data.push_back(static_cast<uint8_t>(v));
            data.push_back(static_cast<uint8_t>(v >> 8));
            data.push_back(static_cast<uint8_t>(v >> 16));
        }
    }
    const uint32_t block = static_cast<uint32_t>(channels * bits / 8);
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data header make 36.
    Put32(b, static_cast<uint32_t>(36 + data.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, static_cast<uint32_t>(format));
    Put16(b, static_cast<uint32_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    Put32(b, static_cast<uint32_t>(rate) * block);
    Put16(b, block);
    Put16(b, static_cast<uint32_t>(bits));
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

std::string DataPath(const std::string& name) {
    return (test::SourceDir() / "tests/engine/audio/data" / name).string();
}

} // namespace audiotest
