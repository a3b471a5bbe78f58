#include "engine/render/Texture.h"

#include <cstring>

namespace engine {

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, const uint8_t* rgba, std::string path) {
    auto t = std::make_shared<Texture>();
    t->width_ = width > 0 ? width : 0;
    t->height_ = height > 0 ? height : 0;
    t->pixels_.assign(static_cast<size_t>(t->width_) * static_cast<size_t>(t->height_) * 4, 0);
    if (rgba) std::memcpy(t->pixels_.data(), rgba, t->pixels_.size());
    t->path = std::move(path);
    return t;
}

void Texture::Update(const uint8_t* rgba) {
    if (rgba) std::memcpy(pixels_.data(), rgba, pixels_.size());
    ++version_;
}

} // namespace engine
