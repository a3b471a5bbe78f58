#pragma once

// Pictures of the game as the game program draws them (offscreen GL), for tests of what the player
// sees. Header only: the support library stays free of the engine.

#include "engine/render/Texture.h"
#include "engine/serialize/ContentLibrary.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace test {

struct Rgb {
    int r, g, b;
};

inline Rgb PixelRgb(const engine::Texture& image, int x, int y) {
    const uint32_t p = image.PixelAt(x, y);
    return {static_cast<int>(p >> 24 & 255), static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255)};
}

// The mean of a block of the picture, so that one stray pixel decides nothing.
inline Rgb MeanRgb(const engine::Texture& image, int x0, int y0, int w, int h) {
    long r = 0, g = 0, b = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const Rgb p = PixelRgb(image, x, y);
            r += p.r;
            g += p.g;
            b += p.b;
        }
    const long n = static_cast<long>(w) * h;
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

// Frame `frame` of `scene` (a content path) played with `script` at 20 frames a second (drawing is
// the slow part), written under `dir` as `name`.png and read back. Null when this machine has no
// offscreen GL (the caller skips); a failure when the program fails otherwise.
inline std::shared_ptr<engine::Texture> ShootScene(const TempDir& dir, const std::string& scene,
                                                   const std::filesystem::path& script, const std::string& name,
                                                   int frame) {
    const int index = engine::ContentLibrary(SourceDir() / "content").SceneIndex(scene);
    EXPECT_GE(index, 0) << scene << " is not in the build order";
    const std::string shot = (dir / (name + ".png")).string();
    const std::string command = (BinaryDir() / "app/convoy").string() + " --headless --dt 0.05 --scene " +
                                std::to_string(index) + " --prefs " + dir.path().string() + " --script " +
                                script.string() + " --frames " + std::to_string(frame + 1) + " --at-frame " +
                                std::to_string(frame) + " --screenshot " + shot;
    std::string out, why;
    if (RunCommand(command, out) != 0) {
        if (out.find("no offscreen OpenGL") != std::string::npos) return nullptr;
        ADD_FAILURE() << out;
        return nullptr;
    }
    return engine::Texture::Load(shot, why);
}

} // namespace test
