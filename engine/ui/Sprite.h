#pragma once

#include "engine/core/Math.h"

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class ReadContext;
class Texture;
template <class A>
struct AssetLoader;

// A picture for UI images: a texture, or a region of one. Authored as the image file's content path
// (PNG, JPEG, anything stb_image reads).
class Sprite {
public:
    static std::shared_ptr<Sprite> Create(std::shared_ptr<const Texture> texture, Rect uv = {0, 0, 1, 1});
    // Null with a reason in `error` when the file cannot be read.
    static std::shared_ptr<Sprite> Load(const std::filesystem::path& file, std::string path,
                                        std::string* error);

    std::shared_ptr<const Texture> texture;
    Rect uv{0, 0, 1, 1}; // texture rows top first
    std::string path;

    // Size in texture pixels, for keeping the aspect ratio.
    Vector2 pixelSize() const;
};

template <>
struct AssetLoader<Sprite> {
    static std::shared_ptr<Sprite> Load(const std::string& path, ReadContext& ctx);
};

} // namespace engine
