#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ReadContext;
template <class A>
struct AssetLoader;

// An RGBA8 image the renderer can draw, or a one-byte coverage mask (glyph atlases) that samples as
// white with that alpha. Pixels stay on the CPU side too, so the headless backend and tests can read
// them; the GL backend uploads on first use and again after Update.
class Texture {
public:
    static std::shared_ptr<Texture> FromPixels(int width, int height, const uint8_t* rgba,
                                               std::string path = {});
    // A mask of `width` x `height` bytes, all uncovered: a quarter of the memory of white RGBA.
    static std::shared_ptr<Texture> AlphaOnly(int width, int height, std::string path = {});
    // Decodes a PNG or JPEG file or buffer. Null (with `error` set) when it cannot be read.
    static std::shared_ptr<Texture> Load(const std::string& file, std::string& error);
    static std::shared_ptr<Texture> Decode(const uint8_t* bytes, size_t size, std::string& error);
    // For images from outside: refuses, before decoding, anything wider or taller than `maxSide`.
    static std::shared_ptr<Texture> DecodeWithin(const uint8_t* bytes, size_t size, int maxSide,
                                                 std::string& error);
    // One white pixel: what an untextured material samples.
    static std::shared_ptr<const Texture> White();

    int width() const { return width_; }
    int height() const { return height_; }
    bool alphaOnly() const { return alphaOnly_; }
    int bytesPerPixel() const { return alphaOnly_ ? 1 : 4; }
    // Rows from the top, bytesPerPixel() a pixel.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // The pixel at x, y (row 0 at the top), packed as 0xRRGGBBAA; 0 outside the image.
    uint32_t PixelAt(int x, int y) const;
    // Copies `data` in, in the texture's own layout (null: the pixels were written in place), and has
    // the GPU copy refreshed.
    void Update(const uint8_t* data);
    // For an image drawn into where it lies (a glyph atlas); call Update(nullptr) after writing.
    uint8_t* MutablePixels() { return pixels_.data(); }
    uint64_t version() const { return version_; }
    // Unique for the life of the process, so caches never mistake a new texture for a freed one.
    uint64_t id() const { return id_; }
    // Writes the image as a PNG; false (with a log line naming the file) on failure.
    bool SavePng(const std::string& file) const;

    std::string path;
    // Sampling: tiled (scrolling water, roads) or clamped (sprites, atlases); mipmapped when minified.
    bool repeat = true;
    bool mipmaps = true;

private:
    int width_ = 0, height_ = 0;
    bool alphaOnly_ = false;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
    uint64_t id_ = NextId();
    static uint64_t NextId();
};

// Texture fields are authored as a content path to a PNG or JPEG file.
template <>
struct AssetLoader<Texture> {
    static std::shared_ptr<Texture> Load(const std::string& path, ReadContext& ctx);
};

} // namespace engine
