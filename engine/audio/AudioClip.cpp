/*
 * Turns WAV or Ogg Vorbis bytes into 16-bit clips. Decode picks a decoder by the first four bytes,
 * the decoder fills a float DecodedSound, and FromSamples converts that to 16 bits. LoadFile adds
 * file reading, and the asset loader adds the content library's cache. A decoding failure gives
 * null and a reason without a file name; the outermost caller puts the name in front.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/VorbisDecoder.h"
#include "engine/serialize/ContentFile.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/ReadContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

constexpr double kMaxSeconds = 600.0;
constexpr uint32_t kMinRate = 1000, kMaxRate = 384000;

// Assembles little-endian values byte by byte, so neither the alignment of p nor the host's byte
// order matters.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    // Each byte is widened to unsigned first; as an int, a high byte shifted by 24 would run into
    // the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Walks the chunks to find the format and the data, checks the format completely, and only then
// allocates and converts to floats. On failure `error` is set and `out` is left untouched.
bool DecodeWav(std::span<const uint8_t> b, detail::DecodedSound& out, std::string& error) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false;
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + at;
        size_t size = U32(chunk + 4);
        size_t body = at + 8;
        size_t available = b.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > available) {
                error = "the format chunk is truncated";
                return false;
            }
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = U32(chunk + 12);
            blockAlign = U16(chunk + 20);
            bits = U16(chunk + 22);
            // WAVE_FORMAT_EXTENSIBLE keeps the real format code at the start of its sub-format GUID.
            if (format == 0xFFFE && size >= 40) format = U16(chunk + 32);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Streaming writers leave the size at 0 or 0xFFFFFFFF: take what the file holds.
            data = b.data() + body;
            dataSize = size == 0 || size > available ? available : size;
            // If the data comes before the format, its position is kept and the walk goes on to
            // look for the format chunk.
            if (haveFormat) break;
        }
        // Chunks are padded to an even length and the pad byte is not counted in the size: a body
        // at 20 with size 5 puts the next chunk at 26.
        at = body + size + (size & 1);
        // A size past the end of the file leaves no next chunk to find, and `at` may have wrapped
        // where size_t is 32 bits.
        if (size > available) break;
    }
    if (!haveFormat) {
        error = "the WAV file has no format chunk";
        return false;
    }
    if (!data) {
        error = "the WAV file has no data chunk";
        return false;
    }
    if (channels < 1 || channels > 2) {
        error = "WAV with " + std::to_string(channels) + " channels; only mono and stereo are supported";
        return false;
    }
    if (rate < kMinRate || rate > kMaxRate) {
        error = "WAV with an unusable sample rate of " + std::to_string(rate) + " Hz";
        return false;
    }
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && (bits == 32 || bits == 64);
    if (!pcm && !flt) {
        error = "unsupported WAV encoding (format " + std::to_string(format) + ", " + std::to_string(bits) +
                " bits); use PCM or float";
        return false;
    }
    const size_t bytesPerSample = bits / 8u;
    // Channels and bits were checked above, so a match also proves that blockAlign is not zero for
    // the division below. Stereo at 16 bits must give 4.
    if (blockAlign != channels * bytesPerSample) {
        error = "WAV block alignment " + std::to_string(blockAlign) + " does not match " +
                std::to_string(channels) + " channels of " + std::to_string(bits) + " bits";
        return false;
    }
    // Rounds down, dropping a partial frame at the end: 10 bytes of 16-bit stereo are 2 frames.
    // This keeps the conversion loop inside the data.
    const size_t frames = dataSize / blockAlign;
    if (frames == 0) {
        error = "the WAV file holds no samples";
        return false;
    }
    // Checked before the resize, so an overlong file costs no sample buffer.
    if (static_cast<double>(frames) / rate > kMaxSeconds) {
        error = "WAV longer than 10 minutes";
        return false;
    }
    out.channels = channels;
    out.frequency = static_cast<int>(rate);
    out.samples.resize(frames * channels);
    const uint8_t* p = data;
    for (float& s : out.samples) {
        if (flt && bits == 32) {
            float v;
            uint32_t u = U32(p);
            std::memcpy(&v, &u, 4);
            s = v;
        } else if (flt) {
            uint64_t u = U32(p) | (static_cast<uint64_t>(U32(p + 4)) << 32);
            double v;
            std::memcpy(&v, &u, 8);
            s = static_cast<float>(v);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -1 and 255 about
            // 0.992.
            s = (static_cast<int>(p[0]) - 128) / 128.0f;
        } else if (bits == 16) {
            s = static_cast<int16_t>(U16(p)) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes go to the top of the 32-bit value and are shifted back down, which
            // extends the sign: FF FF FF becomes -1, not 16777215.
            int32_t v =
                static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
            s = static_cast<float>(v) / 8388608.0f;
        } else {
            s = static_cast<float>(static_cast<int32_t>(U32(p)) / 2147483648.0);
        }
        // Float files can hold NaN or infinity; such samples become silence.
        if (!std::isfinite(s)) s = 0.0f;
        p += bytesPerSample;
    }
    return true;
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(const std::vector<float>& interleaved, int channels,
                                                  int frequency, std::string path) {
    if (channels < 1 || channels > 2 || frequency <= 0) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->path = std::move(path);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    // Values that do not fill a last frame are dropped: 5 stereo values give 2 frames.
    clip->frames_ = static_cast<int64_t>(interleaved.size()) / channels;
    clip->pcm_.resize(static_cast<size_t>(clip->frames_ * channels));
    // 16-bit files come back exactly; louder-than-full float samples are held at full scale.
    for (size_t i = 0; i < clip->pcm_.size(); ++i) {
        float v = std::isfinite(interleaved[i]) ? interleaved[i] : 0.0f;
        // The scale matches the division by 32768 in DecodeWav, which is why 16-bit samples
        // survive the round trip. Full scale 1.0 would give 32768, one more than int16_t holds, so
        // it is clamped to 32767.
        clip->pcm_[i] = static_cast<int16_t>(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L));
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const uint8_t> bytes, std::string path,
                                             std::string& error) {
    detail::DecodedSound sound;
    bool ok = false;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        ok = DecodeWav(bytes, sound, error);
    } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        ok = detail::DecodeVorbis(bytes, sound, error);
    } else {
        error = bytes.empty() ? "the file is empty" : "neither a WAV nor an Ogg Vorbis file";
    }
    if (!ok) return nullptr;
    // DecodeWav has applied these limits already; repeating them here makes them hold for Vorbis
    // sounds as well.
    if (sound.frequency < static_cast<int>(kMinRate) || sound.frequency > static_cast<int>(kMaxRate)) {
        error = "unusable sample rate of " + std::to_string(sound.frequency) + " Hz";
        return nullptr;
    }
    if (static_cast<double>(sound.samples.size()) / sound.channels / sound.frequency > kMaxSeconds) {
        error = "longer than 10 minutes";
        return nullptr;
    }
    return FromSamples(sound.samples, sound.channels, sound.frequency, std::move(path));
}

namespace {
// The reason without the file name, for callers that name the file their own way.
std::shared_ptr<AudioClip> LoadFileQuiet(const std::filesystem::path& file, std::string& reason) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes, reason)) return nullptr;
    return AudioClip::Decode(bytes, file.string(), reason);
}
} // namespace

// `error` is written only on failure, so a caller must test the returned pointer and not the
// string.
std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file, std::string& error) {
    std::string reason;
    auto clip = LoadFileQuiet(file, reason);
    if (!clip) error = file.string() + ": " + reason;
    return clip;
}

std::shared_ptr<AudioClip> AssetLoader<AudioClip>::Load(const std::string& path, ReadContext& ctx) {
    ContentLibrary* library = ctx.library() ? ctx.library() : ContentLibrary::Current();
    if (!library) {
        ctx.Error("cannot load sound \"" + path + "\": no content library is open");
        return nullptr;
    }
    const std::string key = "AudioClip:" + path;
    // The unchecked cast relies on the "AudioClip:" prefix, so nothing of another type may be
    // stored under such a key.
    if (auto cached = library->FindAsset(key)) return std::static_pointer_cast<AudioClip>(cached);
    std::filesystem::path file = library->Resolve(path, &ctx);
    if (file.empty()) return nullptr;
    std::string reason;
    auto clip = LoadFileQuiet(file, reason);
    if (!clip) {
        ctx.Error("sound \"" + path + "\": " + reason);
        return nullptr;
    }
    // Decoding left the resolved file path in the clip. The content path replaces it before the
    // clip is cached and shared.
    clip->path = path;
    library->StoreAsset(key, clip);
    return clip;
}

} // namespace engine
