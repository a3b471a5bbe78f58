/*
 * Checks how anchors, pivot, position, size and canvas scale combine into rectangles in window
 * pixels. Positions in a layout grow upwards, while the resulting rectangles are measured from the
 * window's top left corner, so vertical values flip. Most tests build elements, run a frame to lay
 * them out and then read the rectangles. The last two also check values that must be right without
 * a further frame. The reference resolution is 1280 x 720, where one canvas unit is one pixel.
 */
#include "UITest.h"

using namespace engine;
using test::Anchors;

namespace {

class Layout : public test::UITest {};

// Compares field by field with a tolerance of 0.001, in whatever unit the caller passes: pixels in
// most tests, shares of the window in the aspect test.
void ExpectRect(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

TEST_F(Layout, AnchorsPivotAndPositionGiveTheScreenRect) {
    struct Case {
        const char* what;
        Anchors anchors;
        Vector2 position, size;
        Rect screen; // window pixels, origin top left
    };
    // Where the anchors coincide, the size is the element's own; where they are apart, it is added
    // to the span between them, so a negative size is an inset. Bottom left: the box's lower edge
    // is 20 above the window's, so its top is 720 - 20 - 50 = 650. Stretched across: the width is
    // 1280 - 40 = 1240, centred from x 20.
    const Case cases[] = {
        {"centred", {}, {0, 0}, {100, 50}, {590, 335, 100, 50}},
        {"bottom left corner", {{0, 0}, {0, 0}, {0, 0}}, {10, 20}, {100, 50}, {10, 650, 100, 50}},
        {"top right corner", {{1, 1}, {1, 1}, {1, 1}}, {-10, -20}, {100, 50}, {1170, 20, 100, 50}},
        {"pivot at its own corner",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}},
         {0, 0},
         {100, 100},
         {640, 260, 100, 100}},
        {"stretched across", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}}, {0, 0}, {-40, 60}, {20, 330, 1240, 60}},
        {"stretched both ways, inset", {{0, 0}, {1, 1}, {0, 1}}, {10, -10}, {-20, -20}, {10, 10, 1260, 700}},
        {"stretched down the right edge",
         {{1, 0}, {1, 1}, {1, 0.5f}},
         {0, 0},
         {80, -100},
         {1200, 50, 80, 620}},
    };
    Canvas* canvas = MakeCanvas();
    // A full-screen panel in between, so the rects come from a parent element and not the canvas.
    RectTransform* panel = Element("Panel", canvas, {0, 0}, {0, 0}, {{0, 0}, {1, 1}, {0.5f, 0.5f}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform* r = Element(c.what, panel, c.position, c.size, c.anchors);
        Frame();
        ExpectRect(r->ScreenRect(), c.screen);
    }
}

TEST_F(Layout, NestedElementsFollowTheirParentsRect) {
    Canvas* canvas = MakeCanvas();
    RectTransform* box = Element("Box", canvas, {100, 0}, {400, 200}); // x 540..940, y 260..460
    RectTransform* inner = Element("Inner", box, {0, 0}, {-20, -20}, {{0, 0}, {1, 1}, {0.5f, 0.5f}});
    RectTransform* corner = Element("Corner", inner, {0, 0}, {10, 10}, {{1, 0}, {1, 0}, {1, 0}});
    Frame();
    ExpectRect(inner->ScreenRect(), {550, 270, 380, 180});
    // The inner box is 550..930 by 270..450, and the corner element has its pivot at the bottom
    // right of that: 930 - 10 = 920 and 450 - 10 = 440.
    ExpectRect(corner->ScreenRect(), {920, 440, 10, 10});
    // The change has to pass through two levels: the box becomes 640..840, the inner one 650..830,
    // and the corner starts at 820.
    box->SetSizeDelta({200, 200});
    Frame();
    ExpectRect(corner->ScreenRect(), {820, 440, 10, 10});
}

// The same layout on windows of different sizes: what is anchored to an edge stays at that edge and
// sizes follow the scale factor, so proportions hold.
TEST_F(Layout, CanvasScalesToTheWindow) {
    struct Case {
        Vector2 screen;
        float match;
        float scale;
    };
    // Match 0 uses the width ratio, 1 the height ratio, and values between blend them
    // geometrically. For 2560 x 720 at 0.5 the ratios are 2 and 1, giving the square root of 2 and
    // not the average 1.5.
    const Case cases[] = {
        {{1280, 720}, 0.5f, 1.0f},  {{2560, 1440}, 0.5f, 2.0f}, {{640, 360}, 0.0f, 0.5f},
        {{1280, 1440}, 0.0f, 1.0f}, {{1280, 1440}, 1.0f, 2.0f}, {{2560, 720}, 0.5f, 1.41421356f},
        {{2400, 1080}, 1.0f, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        SetScreen(c.screen.x, c.screen.y);
        Canvas* canvas = MakeCanvas();
        canvas->matchWidthOrHeight = c.match;
        RectTransform* middle = Element("Middle", canvas, {0, 0}, {320, 180});
        RectTransform* corner = Element("Corner", canvas, {-10, -10}, {100, 40}, {{1, 1}, {1, 1}, {1, 1}});
        Frame();
        EXPECT_NEAR(canvas->scale(), c.scale, 1e-4f);
        Rect m = middle->ScreenRect();
        EXPECT_NEAR(m.center().x, c.screen.x / 2, 1e-2f);
        EXPECT_NEAR(m.center().y, c.screen.y / 2, 1e-2f);
        EXPECT_NEAR(m.width, 320 * c.scale, 1e-2f);
        EXPECT_NEAR(m.height, 180 * c.scale, 1e-2f);
        Rect k = corner->ScreenRect();
        // The 10-unit margin grows with the scale: at scale 2 the element ends 20 pixels from the
        // right edge.
        EXPECT_NEAR(k.xMax(), c.screen.x - 10 * c.scale, 1e-2f);
        EXPECT_NEAR(k.y, 10 * c.scale, 1e-2f);
        // The next case builds its own canvas, so this one is removed first.
        Engine::Current().DestroyImmediate(&canvas->gameObject());
    }
}

TEST_F(Layout, SameAspectGivesTheSameProportions) {
    Canvas* canvas = MakeCanvas();
    RectTransform* r = Element("Bar", canvas, {-200, 100}, {300, 60}, {{0.5f, 0}, {0.5f, 0}, {0, 0}});
    // Divides by the window size, so the results of two windows can be compared directly. The
    // frame is needed for the layout to pick up the new size.
    auto proportions = [&](float w, float h) {
        SetScreen(w, h);
        Frame();
        Rect s = r->ScreenRect();
        return Rect{s.x / w, s.y / h, s.width / w, s.height / h};
    };
    Rect phone = proportions(1280, 720);
    // Both ratios are 1.5 here, so any match value gives the same scale: the left edge moves from
    // 440 to 660, which is 0.34375 of the width both times.
    Rect desktop = proportions(1920, 1080);
    ExpectRect(desktop, phone);
}

TEST_F(Layout, TransformAndAnchoredPositionMoveTogether) {
    Canvas* canvas = MakeCanvas();
    RectTransform* strip = Element("Strip", canvas, {0, 0}, {2000, 200}, {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}});
    Frame();
    // The reference point of these anchors is the canvas's left edge, 640 units left of its pivot.
    EXPECT_FLOAT_EQ(strip->transform().localPosition().x, -640);
    Vector3 p = strip->transform().localPosition();
    strip->transform().SetLocalPosition({p.x - 430, p.y, p.z});
    // The local position is the anchor's reference point plus the anchored position, here -640 -
    // 430 = -1070. Writing either one updates the other at once, before any frame.
    EXPECT_FLOAT_EQ(strip->anchoredPosition().x, -430);
    Frame();
    EXPECT_FLOAT_EQ(strip->transform().localPosition().x, -1070); // layout kept the move
    strip->SetAnchoredPosition({-860, 0});
    EXPECT_FLOAT_EQ(strip->transform().localPosition().x, -1500);
    // A wider window moves the left edge; the strip keeps its place relative to it.
    SetScreen(1600, 720);
    // Matching the height keeps the scale at 1, so the canvas becomes 1600 units wide and its left
    // edge lies 800 from the pivot.
    canvas->matchWidthOrHeight = 1.0f;
    Frame();
    EXPECT_FLOAT_EQ(strip->transform().localPosition().x, -800 - 860);
    EXPECT_FLOAT_EQ(strip->anchoredPosition().x, -860);
}

TEST_F(Layout, WorldPositionsAreWindowPixels) {
    Canvas* canvas = MakeCanvas();
    SetScreen(2560, 1440);
    Frame();
    RectTransform* a = Element("A", canvas, {-430, 0}, {100, 100});
    RectTransform* b = Element("B", canvas, {430, 0}, {100, 100});
    // The window is twice the reference size both ways, so 860 units between the elements are 1720
    // pixels. They are made after the frame, so their positions must already be right on creation.
    EXPECT_NEAR(Vector3::Distance(a->transform().position(), b->transform().position()), 860 * 2, 1e-2f);
    EXPECT_NEAR(a->transform().position().x, 1280 - 860, 1e-2f);
}

} // namespace
