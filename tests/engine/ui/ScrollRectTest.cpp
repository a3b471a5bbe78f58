/*
 * Drags a strip through its view with simulated finger swipes and reads the result from the
 * strip's anchored x. Each finger sample takes a frame of its own, so the length and step count of
 * a swipe set its speed. Further frames then let inertia, spring-back or clamping play out before
 * the position is checked. X is 0 with the left ends together and 800 - 2000 = -1200 with the
 * right ends together.
 */
#include "engine/ui/ScrollRect.h"

#include "UITest.h"
#include "engine/core/Log.h"

using namespace engine;
using test::Anchors;

namespace {

// A horizontal strip of 2000 units in an 800-unit view, the left ends together at the start.
class Scrolling : public test::UITest {
protected:
    Scrolling() {
        Canvas* canvas = MakeCanvas();
        view = Element("View", canvas, {0, 0}, {800, 200});
        view->gameObject().AddComponent<Image>();
        scroll = view->gameObject().AddComponent<ScrollRect>();
        // Anchors and pivot all sit at the left middle, so anchored x is the offset between the
        // two left ends and goes negative as the strip moves left.
        content = Element("Content", view, {0, 0}, {2000, 200}, {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}});
        scroll->content = content;
        scroll->vertical = false;
        scroll->onEndDrag.AddListener([this] { ++endDrags; });
        Frame();
    }

    // A finger moving `dx` pixels in even steps, one per frame.
    void Swipe(Vector2 from, float dx, int steps, bool release = true) {
        Down(from);
        for (int i = 1; i <= steps; ++i)
            Move(from + Vector2{dx * static_cast<float>(i) / static_cast<float>(steps), 0});
        if (release) Up(from + Vector2{dx, 0});
    }
    float X() const { return content->anchoredPosition().x; }

    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    int endDrags = 0;
};

TEST_F(Scrolling, KeepsMovingAfterTheReleaseAndSlowsDown) {
    // 300 pixels in 10 frames of 1/60 s is 1800 pixels a second. The finger stays down so that the
    // position can be read before inertia adds to it.
    Swipe({900, 360}, -300, 10, false);
    EXPECT_NEAR(X(), -300, 1e-3f) << "the content follows the finger";
    Up({600, 360});
    EXPECT_EQ(endDrags, 1);
    float atRelease = X();
    float speed = scroll->velocity().x;
    EXPECT_LT(speed, -200) << "a fast swipe leaves the strip moving";
    Frame(10);
    EXPECT_LT(X(), atRelease - 10);
    EXPECT_GT(scroll->velocity().x, speed) << "and it slows down";
    // Ten seconds of frames. The velocity must reach exactly 0, not just a small value, or the
    // strip would creep on and fail the check at rest.
    Frame(600);
    EXPECT_EQ(scroll->velocity().x, 0);
    float rest = X();
    Frame(10);
    EXPECT_EQ(X(), rest);
    EXPECT_EQ(endDrags, 1);
}

TEST_F(Scrolling, StoppingTheVelocityStopsTheStrip) {
    Swipe({900, 360}, -300, 10);
    scroll->SetVelocity({0, 0});
    float x = X();
    Frame(30);
    EXPECT_EQ(X(), x);
}

TEST_F(Scrolling, NoInertiaStopsAtTheRelease) {
    scroll->inertia = false;
    Swipe({900, 360}, -300, 10);
    float x = X();
    Frame(30);
    EXPECT_EQ(X(), x);
}

TEST_F(Scrolling, PulledPastTheEdgeItSpringsBack) {
    Swipe({400, 360}, 300, 10, false); // dragging right: the content's left end leaves the view's
    float stretched = X();
    EXPECT_GT(stretched, 0);
    EXPECT_LT(stretched, 300) << "the overshoot gives way less than the finger moved";
    Up({700, 360});
    Frame(120);
    EXPECT_NEAR(X(), 0, 0.5f);
}

TEST_F(Scrolling, ClampedContentStaysInside) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Swipe({400, 360}, 300, 10);
    EXPECT_EQ(X(), 0);
    Swipe({900, 360}, -2000, 20);
    Frame(120);
    EXPECT_NEAR(X(), -1200, 1e-3f); // the right ends meet
}

TEST_F(Scrolling, NormalisedPosition) {
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0, 1e-5f);
    // No frame runs between setting and reading, so the setter has to move the content at once.
    // Half of the 1200-unit range gives -600.
    scroll->SetHorizontalNormalizedPosition(1);
    EXPECT_NEAR(X(), -1200, 1e-3f);
    scroll->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(X(), -600, 1e-3f);
    EXPECT_NEAR(scroll->normalizedPosition().x, 0.5f, 1e-5f);
}

TEST_F(Scrolling, OnlyTheConfiguredAxisMoves) {
    Down({900, 360});
    Move({850, 300});
    Move({800, 250});
    Up({800, 250});
    EXPECT_EQ(content->anchoredPosition().y, 0);
    EXPECT_LT(X(), 0);
}

} // namespace
