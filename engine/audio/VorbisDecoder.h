#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::detail {

struct DecodedSound {
    int channels = 0;
    int frequency = 0;
    std::vector<float> samples; // interleaved
};

// Ogg Vorbis through stb_vorbis, kept to its own file because the decoder's macros leak.
bool DecodeVorbis(std::span<const uint8_t> bytes, DecodedSound& out, std::string& error);

} // namespace engine::detail
