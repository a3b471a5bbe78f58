// A blast as the player sees it: at the shooting range the player walks up the lane and the mine
// ahead goes off. The picture is compared with the one just before it.

#include "support/Screenshots.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using test::Rgb;

TEST(ExplosionPicture, AFireballFlashesUpAndSmokeRisesWhereTheMineWas) {
    test::TempDir dir;
    const auto script = test::Fixture("weapons/mine-blast.json");
    auto before = test::ShootScene(dir, "scenes/range.json", script, "before", 59);
    if (!before) GTEST_SKIP() << "no offscreen OpenGL here";
    auto fire = test::ShootScene(dir, "scenes/range.json", script, "fire", 64);
    auto smoke = test::ShootScene(dir, "scenes/range.json", script, "smoke", 72);
    ASSERT_TRUE(fire && smoke);
    // CONVOY_DOCS_PICTURES=DIR keeps the fireball for the README.
    if (const char* docs = std::getenv("CONVOY_DOCS_PICTURES"))
        std::filesystem::copy_file(dir / "fire.png", std::filesystem::path(docs) / "explosion.png",
                                   std::filesystem::copy_options::overwrite_existing);
    const int w = before->width(), h = before->height();
    // The mine lies a little left of the crosshair; the blast rises into the sky over it.
    const int x = w * 34 / 100, y = h * 46 / 100, bw = w * 12 / 100, bh = h * 10 / 100;
    const Rgb calm = test::MeanRgb(*before, x, y, bw, bh);
    const Rgb blast = test::MeanRgb(*fire, x, y, bw, bh);
    EXPECT_LT(calm.r, calm.b) << "blue sky before";
    EXPECT_GT(blast.r, calm.r + 80) << "the fireball is bright";
    EXPECT_GT(blast.r, blast.b + 80) << "and burns yellow and orange";
    EXPECT_GT(blast.g, blast.b + 40);
    // A moment later the sky over it is darkened by the smoke.
    const int sx = w * 43 / 100, sy = h * 40 / 100, sw = w * 6 / 100, sh = h * 7 / 100;
    const Rgb sky = test::MeanRgb(*before, sx, sy, sw, sh);
    const Rgb smoky = test::MeanRgb(*smoke, sx, sy, sw, sh);
    EXPECT_LT(smoky.r + smoky.g + smoky.b, sky.r + sky.g + sky.b - 60) << "smoke over the blast";
}

} // namespace
