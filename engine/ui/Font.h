#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class ReadContext;
class Texture;
template <class A>
struct AssetLoader;

// A TrueType font and the glyph atlases it has drawn so far, one per pixel size. Glyphs are rendered
// the first time a text needs them, so any character the font has can be shown ("∞", "%", accents).
// Authored as the font file's content path; "fonts/DejaVuSans.ttf" is always available.
class Font {
public:
    // Null with a reason in `error` when the file is not a usable font.
    static std::shared_ptr<Font> Load(const std::filesystem::path& file, std::string path,
                                      std::string* error);
    static std::shared_ptr<Font> FromMemory(std::vector<uint8_t> data, std::string path, std::string* error);
    // The font that ships with the engine, found beside the content, the build or the system.
    static constexpr const char* kDefaultPath = "fonts/DejaVuSans.ttf";
    // Larger texts are drawn from glyphs of this size, scaled up, rather than fill an atlas.
    static constexpr int kLargestPixelSize = 256;
    static std::filesystem::path FindDefaultFile(const std::filesystem::path& contentRoot = {});

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    std::string path;

    // Metrics for a font size (the em, in any unit; results are in the same unit). Descent is negative.
    float Ascent(float size) const;
    float Descent(float size) const;
    float LineHeight(float size) const; // baseline to baseline
    float Advance(uint32_t codepoint, float size) const;
    float Kerning(uint32_t left, uint32_t right, float size) const;
    bool HasGlyph(uint32_t codepoint) const;

    // A glyph drawn at an em of `pixelSize` pixels. `box` is its bitmap relative to the pen on the
    // baseline, in pixels with y down; empty glyphs (spaces) have no area.
    struct GlyphImage {
        Rect box;
        Rect uv;
        std::shared_ptr<const Texture> texture;
    };
    GlyphImage Glyph(uint32_t codepoint, int pixelSize);
    // Uploads glyphs drawn since the last call (once a frame, after the texts are emitted).
    void Flush();

private:
    struct Atlas;
    struct Info;
    Atlas& AtlasFor(int pixelSize);
    bool Grow(Atlas& atlas);

    std::vector<uint8_t> data_;
    std::unique_ptr<Info> info_;
    std::map<int, std::unique_ptr<Atlas>> atlases_;
};

template <>
struct AssetLoader<Font> {
    static std::shared_ptr<Font> Load(const std::string& path, ReadContext& ctx);
};

// Decodes UTF-8; malformed bytes come out as U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

} // namespace engine
