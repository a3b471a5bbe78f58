/*
 * Builds textures from raw pixels, from encoded images in memory or from files, and keeps their
 * pixels on the CPU for reading, updating and saving. Load reads the bytes and passes them to
 * Decode, which has stb_image expand them to RGBA and copies the result through FromPixels;
 * DecodeWithin puts a size check in front of the same path. The asset loader resolves a content
 * path and calls Load inside LoadAssetOnce. Pixels are tightly packed, four bytes each or one for
 * a mask, and the other methods index and copy by that layout.
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"
#include "engine/render/AssetFiles.h"
#include "engine/serialize/ContentFile.h"
#include "engine/serialize/ReadContext.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace engine {

uint64_t Texture::NextId() {
    // Atomic, so textures created on different threads still get different ids. Counting starts at
    // 1, so 0 is not handed out first.
    static std::atomic<uint64_t> next{1};
    return next++;
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, const uint8_t* rgba, std::string path) {
    auto t = std::make_shared<Texture>();
    t->width_ = width > 0 ? width : 0;
    t->height_ = height > 0 ? height : 0;
    // Sides are widened before multiplying, as the byte count can exceed an int: 30000 x 30000 x 4
    // is 3.6 billion. A side of zero or less gives an empty image, and null `rgba` leaves the
    // pixels transparent black.
    t->pixels_.assign(static_cast<size_t>(t->width_) * static_cast<size_t>(t->height_) * 4, 0);
    if (rgba) std::memcpy(t->pixels_.data(), rgba, t->pixels_.size());
    t->path = std::move(path);
    return t;
}

std::shared_ptr<Texture> Texture::AlphaOnly(int width, int height, std::string path) {
    auto t = std::make_shared<Texture>();
    t->width_ = width > 0 ? width : 0;
    t->height_ = height > 0 ? height : 0;
    t->alphaOnly_ = true;
    t->pixels_.assign(static_cast<size_t>(t->width_) * static_cast<size_t>(t->height_), 0);
    t->path = std::move(path);
    return t;
}

std::shared_ptr<Texture> Texture::Decode(const uint8_t* bytes, size_t size, std::string& error) {
    // stb_image takes the length as an int, so a larger buffer must be turned away before the
    // cast.
    if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
        error = "no image data";
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; `channels` receives the file's own count
    // and is not used. The buffer belongs to stb_image, so it is freed once FromPixels has copied
    // it.
    stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
    if (!data) {
        error = std::string("not a readable PNG or JPEG image (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    auto t = FromPixels(w, h, data);
    stbi_image_free(data);
    return t;
}

std::shared_ptr<Texture> Texture::DecodeWithin(const uint8_t* bytes, size_t size, int maxSide,
                                               std::string& error) {
    int w = 0, h = 0, channels = 0;
    if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX) ||
        !stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels)) {
        error = "not a readable PNG or JPEG image";
        return nullptr;
    }
    // The limit is inclusive: with maxSide 2048, 2048 x 2048 is decoded and 2049 x 1 is refused.
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
        error = "image of " + std::to_string(w) + " x " + std::to_string(h) + " is larger than " +
                std::to_string(maxSide) + " a side";
        return nullptr;
    }
    return Decode(bytes, size, error);
}

std::shared_ptr<Texture> Texture::Load(const std::string& file, std::string& error) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadWholeFile(file, bytes, reason)) {
        error = file + ": " + reason;
        return nullptr;
    }
    auto t = Decode(bytes.data(), bytes.size(), error);
    if (!t)
        error = file + ": " + error;
    else
        t->path = file;
    return t;
}

std::shared_ptr<const Texture> Texture::White() {
    // Built on the first call and shared by all later ones; initialisation of a local static is
    // thread-safe.
    static const std::shared_ptr<const Texture> white = [] {
        const uint8_t px[4] = {255, 255, 255, 255};
        return FromPixels(1, 1, px, "builtin:white");
    }();
    return white;
}

uint32_t Texture::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // A mask has no colour bytes, so white is filled in: coverage 128 comes back as 0xFFFFFF80.
    if (alphaOnly_)
        return 0xFFFFFF00u |
               pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
    // In an image 4 wide, x 2, y 1 is pixel 6, starting at byte 24. Bytes 10, 20, 30, 255 there
    // pack to 0x0A141EFF.
    const uint8_t* p =
        &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void Texture::Update(const uint8_t* data) {
    // `data` must hold at least pixels_.size() bytes; the size of the texture does not change
    // here. The version goes up for null too, which is how in-place writes become noticeable.
    if (data) std::memcpy(pixels_.data(), data, pixels_.size());
    ++version_;
}

bool Texture::SavePng(const std::string& file) const {
    if (width_ == 0 || height_ == 0) {
        Log::Error("cannot write ", file, ": the image is empty");
        return false;
    }
    std::vector<uint8_t> expanded;
    // The mask is widened to white RGBA so that both layouts share the one write call below, with
    // rows of width_ * 4 bytes.
    if (alphaOnly_) {
        expanded.reserve(pixels_.size() * 4);
        for (uint8_t a : pixels_)
            expanded.insert(expanded.end(), {255, 255, 255, a});
    }
    const uint8_t* rgba = alphaOnly_ ? expanded.data() : pixels_.data();
    if (!stbi_write_png(file.c_str(), width_, height_, 4, rgba, width_ * 4)) {
        Log::Error("cannot write ", file);
        return false;
    }
    return true;
}

std::shared_ptr<Texture> AssetLoader<Texture>::Load(const std::string& path, ReadContext& ctx) {
    return LoadAssetOnce<Texture>("texture", path, ctx, [&]() -> std::shared_ptr<Texture> {
        auto file = ResolveAssetFile(path, ctx);
        if (file.empty()) return nullptr;
        std::string error;
        auto t = Texture::Load(file.string(), error);
        if (!t) {
            ctx.Error("texture \"" + path + "\": " + error);
            return nullptr;
        }
        // Load stored the resolved file name; this puts back the content path the asset was asked
        // for by.
        t->path = path;
        return t;
    });
}

} // namespace engine
