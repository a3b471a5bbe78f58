/*
 * Computes a repeating water tile as RGBA bytes from a sum of sine waves and returns it paired
 * with the path, relative to the content folder, that the tool saves it under.
 */
#include "Textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace spritegen {
namespace {

// Crossing ripples of whole numbers of waves across the tile, so it repeats without a seam: deep
// blue-green troughs, pale crests.
std::shared_ptr<engine::Texture> WaterRipples(int size) {
    constexpr float kTau = 6.2831853f;
    struct Wave {
        float kx, ky, phase, weight;
    };
    // The weights add up to 1, so the summed height h stays between -1 and 1 and t spans 0 to 1.
    // kx and ky must stay whole numbers, or the tile's opposite edges no longer meet.
    const Wave waves[] = {{3, 1, 0.0f, 0.35f}, {-2, 3, 1.3f, 0.3f}, {5, -2, 2.1f, 0.2f}, {1, 6, 0.7f, 0.15f}};
    std::vector<uint8_t> px(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
            float h = 0;
            for (const Wave& w : waves) h += w.weight * std::sin(kTau * (w.kx * u + w.ky * v) + w.phase);
            const float t = std::clamp(0.5f + 0.5f * h, 0.0f, 1.0f);
            // The sixth power keeps the pale colour to the peaks: t = 0.5 gives about 0.016, t =
            // 0.9 about 0.53.
            const float crest = std::pow(t, 6.0f);
            const float r = 0.16f + 0.10f * t + 0.55f * crest, g = 0.38f + 0.14f * t + 0.45f * crest,
                        b = 0.46f + 0.12f * t + 0.35f * crest;
            uint8_t* o = &px[static_cast<size_t>((y * size + x) * 4)];
            o[0] = static_cast<uint8_t>(std::lround(std::clamp(r, 0.0f, 1.0f) * 255));
            o[1] = static_cast<uint8_t>(std::lround(std::clamp(g, 0.0f, 1.0f) * 255));
            o[2] = static_cast<uint8_t>(std::lround(std::clamp(b, 0.0f, 1.0f) * 255));
            o[3] = 255;
        }
    return engine::Texture::FromPixels(size, size, px.data());
}

} // namespace

std::vector<Sprite> WorldTextures() { return {{"templates/props/textures/water-ripples.png", WaterRipples(128)}}; }

} // namespace spritegen
