#include "engine/render/Texture.h"
#include "engine/serialize/ContentLibrary.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

struct Rgb {
    int r, g, b;
};

Rgb At(const engine::Texture& image, int x, int y) {
    const uint32_t p = image.PixelAt(x, y);
    return {static_cast<int>(p >> 24 & 255), static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255)};
}

// Averages a block of the picture, so that one stray pixel decides nothing.
Rgb Mean(const engine::Texture& image, int x0, int y0, int w, int h) {
    long r = 0, g = 0, b = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const Rgb p = At(image, x, y);
            r += p.r;
            g += p.g;
            b += p.b;
        }
    const long n = static_cast<long>(w) * h;
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

// The on-foot yard as the game program draws it (offscreen GL), frame `frame` of the fall script at
// 20 frames a second (drawing is the slow part).
std::shared_ptr<engine::Texture> Shoot(const test::TempDir& dir, const std::string& name, int frame) {
    const int scene = engine::ContentLibrary(test::SourceDir() / "content").SceneIndex("scenes/yard.json");
    EXPECT_GE(scene, 0);
    const std::string shot = (dir / (name + ".png")).string();
    const std::string command = (test::BinaryDir() / "app/convoy").string() + " --headless --dt 0.05 --scene " +
                                std::to_string(scene) + " --prefs " + dir.path().string() + " --script " +
                                test::Fixture("onfoot/fall-from-high-ledge.json").string() + " --at-frame " +
                                std::to_string(frame) + " --screenshot " + shot;
    std::string out, why;
    if (test::RunCommand(command, out) != 0) {
        if (out.find("no offscreen OpenGL") != std::string::npos) return nullptr;
        ADD_FAILURE() << out;
        return nullptr;
    }
    return engine::Texture::Load(shot, why);
}

TEST(YardPicture, TheCrosshairShowsAndTheHighFallTintsTheScreenRed) {
    test::TempDir dir;
    // Just before the landing (the fade-in from black is over), and just after it.
    auto before = Shoot(dir, "before", 43);
    if (!before) GTEST_SKIP() << "no offscreen OpenGL here";
    auto after = Shoot(dir, "after", 53);
    ASSERT_TRUE(after);
    const int cx = before->width() / 2, cy = before->height() / 2;
    // The crosshair's top arm: a white bar above the centre, as far out as the gun's spread puts it.
    int brightest = 0; // the darkest channel of the whitest pixel
    for (int up = 8; up <= 100; ++up) {
        const Rgb arm = At(*before, cx, cy - up * before->height() / 720);
        brightest = std::max(brightest, std::min({arm.r, arm.g, arm.b}));
    }
    EXPECT_GT(brightest, 200) << "crosshair arm: white, not the pale sky";
    // The sky above the view's centre: blue before the fall, red after it.
    const int skyY = before->height() / 6;
    const Rgb sky = Mean(*before, cx - 40, skyY, 80, 20);
    const Rgb hurt = Mean(*after, cx - 40, skyY, 80, 20);
    EXPECT_GT(sky.b, sky.r) << "a blue sky before";
    EXPECT_GT(hurt.r, hurt.b) << "the pain tint after";
    EXPECT_GT(hurt.r, hurt.g);
}

} // namespace
