#include "FrontendTest.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "game/core/PrefKeys.h"
#include "game/frontend/LevelMenuController.h"
#include "game/missions/StarController.h"

using namespace engine;

namespace {

struct Rgb {
    int r, g, b;
};

Rgb At(const Texture& image, float x, float y) {
    uint32_t p = image.PixelAt(static_cast<int>(x), static_cast<int>(y));
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255)};
}

bool Gold(Rgb c) { return c.r > 150 && c.r > c.b + 80; }

// A star's slot on screen reads as a five-pointed star, not a box: its top tip and middle are
// painted, the box's upper corners and the notch between the lower points are not. `earned` says
// whether it should be gold; a dim star must stand on a plain panel.
void ExpectStar(const Texture& image, const GameObject& slot, bool earned) {
    SCOPED_TRACE(slot.name());
    Rect r = slot.GetComponent<RectTransform>()->ScreenRect();
    ASSERT_GT(r.width, 8);
    const Rgb middle = At(image, r.center().x, r.center().y);
    const Rgb tip = At(image, r.center().x, r.y + r.height * 0.25f);
    EXPECT_EQ(Gold(middle), earned);
    EXPECT_EQ(Gold(tip), earned);
    // A gold star is told from whatever is behind it by its colour; a dim one on a plain panel by
    // differing from the slot's very corner, which the star never covers.
    const Rgb ground = At(image, r.x + 1, r.y + 1);
    auto painted = [&](Rgb c) {
        return earned ? Gold(c) : std::abs(c.r - ground.r) + std::abs(c.g - ground.g) + std::abs(c.b - ground.b) > 24;
    };
    EXPECT_TRUE(painted(tip)) << "the top point";
    EXPECT_FALSE(painted(At(image, r.x + r.width * 0.12f, r.y + r.height * 0.15f))) << "upper left corner";
    EXPECT_FALSE(painted(At(image, r.xMax() - r.width * 0.12f, r.y + r.height * 0.15f))) << "upper right corner";
    EXPECT_FALSE(painted(At(image, r.center().x, r.yMax() - r.height * 0.05f))) << "between the lower points";
}

class StarPictures : public frontendtest::FrontendTest {
protected:
    std::shared_ptr<Texture> Picture() {
        Frames(1); // the scene and then the canvases over it
        return RenderSystem::Get().ReadPixels();
    }
};

TEST_F(StarPictures, TheLevelMenuShowsEarnedStarsGoldAndTheRestDim) {
    if (!RenderSystem::Get().UseOffscreenGl(640, 360)) GTEST_SKIP() << "no offscreen OpenGL here";
    Prefs::SetInt(game::PrefKeys::StarLevel(1), 2);
    Load(kLevelSelection);
    RunFor(1.0); // the info bar fades in
    auto image = Picture();
    ASSERT_TRUE(image);
    GameObject* stars = engine().FindObjectOfType<game::LevelMenuController>()->starParent;
    ASSERT_TRUE(stars);
    ASSERT_EQ(stars->transform().childCount(), 3);
    for (int i = 0; i < 3; ++i)
        ExpectStar(*image, stars->transform().GetChild(i)->gameObject(), i < 2);
}

TEST_F(StarPictures, TheDrivingHudShowsThreeGoldStarsAtTheStart) {
    if (!RenderSystem::Get().UseOffscreenGl(640, 360)) GTEST_SKIP() << "no offscreen OpenGL here";
    Load(kGameplay);
    Frames(2);
    auto image = Picture();
    ASSERT_TRUE(image);
    GameObject* stars = engine().FindObjectOfType<game::StarController>()->Stars;
    ASSERT_TRUE(stars);
    for (Transform* star : stars->transform().children())
        ExpectStar(*image, star->gameObject(), true);
}

} // namespace
