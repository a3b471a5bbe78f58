#include "engine/audio/VorbisDecoder.h"

#include <climits>
#include <vector>

// Debian ships the whole decoder as this header; this is the one place it is compiled.
#include <stb/stb_vorbis.h>

namespace engine::detail {

namespace {
// Anything longer is not a sound effect or a music loop; refuse rather than allocate gigabytes.
constexpr unsigned kMaxFrames = 48000u * 60u * 10u;
constexpr size_t kArenaStart = 256 * 1024, kArenaMax = 16 * 1024 * 1024;
} // namespace

bool DecodeVorbis(std::span<const uint8_t> bytes, DecodedSound& out, std::string& error) {
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "Ogg Vorbis file too large";
        return false;
    }
    // The decoder works inside memory we own: on some damaged streams it would otherwise leak what
    // it allocated before giving up. Headers asking for more than the cap are refused.
    std::vector<char> arena(kArenaStart);
    int code = 0;
    stb_vorbis* v = nullptr;
    for (;;) {
        stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
        v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, &alloc);
        if (v || code != VORBIS_outofmem || arena.size() >= kArenaMax) break;
        arena.assign(arena.size() * 4, 0);
    }
    if (!v) {
        error = "not a valid Ogg Vorbis stream (decoder error " + std::to_string(code) + ")";
        return false;
    }
    stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels < 1 || info.channels > 2) {
        error = "Ogg Vorbis with " + std::to_string(info.channels) +
                " channels; only mono and stereo are supported";
        stb_vorbis_close(v);
        return false;
    }
    if (info.sample_rate == 0 || info.sample_rate > 384000) {
        error = "Ogg Vorbis with an unusable sample rate of " + std::to_string(info.sample_rate) + " Hz";
        stb_vorbis_close(v);
        return false;
    }
    out.channels = info.channels;
    out.frequency = static_cast<int>(info.sample_rate);
    out.samples.clear();
    const unsigned expected = stb_vorbis_stream_length_in_samples(v);
    if (expected > 0 && expected <= kMaxFrames)
        out.samples.reserve(static_cast<size_t>(expected) * info.channels);
    float chunk[4096];
    for (;;) {
        int frames = stb_vorbis_get_samples_float_interleaved(v, info.channels, chunk, 4096);
        if (frames <= 0) break;
        out.samples.insert(out.samples.end(), chunk, chunk + frames * info.channels);
        if (out.samples.size() / info.channels > kMaxFrames) {
            error = "Ogg Vorbis stream longer than 10 minutes";
            stb_vorbis_close(v);
            return false;
        }
    }
    int late = stb_vorbis_get_error(v);
    stb_vorbis_close(v);
    if (out.samples.empty()) {
        error = "Ogg Vorbis stream holds no audio" +
                (late ? " (decoder error " + std::to_string(late) + ")" : std::string());
        return false;
    }
    return true;
}

} // namespace engine::detail
