/*
 * Checks the steering wheel sprite by probing chosen pixels, then compares every generated sprite
 * and world texture with its committed image. Both work on pixels in memory.
 */
#include "Sprites.h"
#include "Textures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Alpha is the lowest byte of a packed pixel.
int Alpha(const Texture& t, int x, int y) { return static_cast<int>(t.PixelAt(x, y) & 255); }

// Matches part of the file name and returns the first hit. A miss records a failure and hands back
// the first sprite, so `all` must not be empty, and it must outlive the reference.
const Texture& Find(const std::vector<spritegen::Sprite>& all, const std::string& name) {
    for (const auto& s : all)
        if (s.file.find(name) != std::string::npos) return *s.image;
    ADD_FAILURE() << name;
    return *all.front().image;
}

} // namespace

// The wheel reads as a wheel: an opaque rim, clear gaps between the spokes, a hub in the middle,
// smooth edges (some pixels part covered).
TEST(Sprites, SteeringWheelHasRimSpokesHubAndSoftEdges) {
    auto all = spritegen::HudSprites();
    const Texture& w = Find(all, "steering-wheel");
    ASSERT_EQ(w.width(), 256);
    EXPECT_EQ(Alpha(w, 128, 18), 255) << "rim at the top";
    EXPECT_EQ(Alpha(w, 128, 128), 255) << "hub";
    EXPECT_EQ(Alpha(w, 128, 60), 0) << "open above the hub";
    EXPECT_EQ(Alpha(w, 80, 180), 0) << "open between the lower spokes";
    EXPECT_EQ(Alpha(w, 40, 134), 255) << "left spoke";
    EXPECT_EQ(Alpha(w, 2, 2), 0) << "corner";
    int partial = 0;
    // Row 128 crosses the rim on both sides.
    for (int x = 0; x < 256; ++x)
        if (int a = Alpha(w, x, 128); a > 0 && a < 255) ++partial;
    EXPECT_GT(partial, 2) << "antialiased edges";
}

TEST(Sprites, CommittedSpritesAreUpToDate) {
    std::vector<spritegen::Sprite> all = spritegen::HudSprites();
    for (auto& t : spritegen::WorldTextures()) all.push_back(std::move(t));
    for (const auto& s : all) {
        SCOPED_TRACE(s.file + ": run spritegen on content/");
        std::string error;
        auto committed = Texture::Load((test::SourceDir() / "content" / s.file).string(), error);
        ASSERT_TRUE(committed) << error;
        ASSERT_EQ(committed->width(), s.image->width());
        ASSERT_EQ(committed->height(), s.image->height());
        // Decoded pixels are compared, so a file packed differently but showing the same image
        // still passes.
        EXPECT_TRUE(committed->pixels() == s.image->pixels());
    }
}
