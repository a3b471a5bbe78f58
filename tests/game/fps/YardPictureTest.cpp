#include "support/Screenshots.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using test::Rgb;

// The on-foot yard, frame `frame` of the fall script.
std::shared_ptr<engine::Texture> Shoot(const test::TempDir& dir, const std::string& name, int frame) {
    return test::ShootScene(dir, "scenes/yard.json", test::Fixture("onfoot/fall-from-high-ledge.json"), name, frame);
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
        const Rgb arm = test::PixelRgb(*before, cx, cy - up * before->height() / 720);
        brightest = std::max(brightest, std::min({arm.r, arm.g, arm.b}));
    }
    EXPECT_GT(brightest, 200) << "crosshair arm: white, not the pale sky";
    // The sky above the view's centre: blue before the fall, red after it.
    const int skyY = before->height() / 6;
    const Rgb sky = test::MeanRgb(*before, cx - 40, skyY, 80, 20);
    const Rgb hurt = test::MeanRgb(*after, cx - 40, skyY, 80, 20);
    EXPECT_GT(sky.b, sky.r) << "a blue sky before";
    EXPECT_GT(hurt.r, hurt.b) << "the pain tint after";
    EXPECT_GT(hurt.r, hurt.g);
}

} // namespace
