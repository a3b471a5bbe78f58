#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// An RGBA8 image the renderer can draw. Pixels stay on the CPU side too, so the headless backend and
// tests can read them; the GL backend uploads on first use and again after Update.
class Texture {
public:
    static std::shared_ptr<Texture> FromPixels(int width, int height, const uint8_t* rgba, std::string path = {});
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    void Update(const uint8_t* rgba);
    uint64_t version() const { return version_; }
    std::string path;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
};

} // namespace engine
