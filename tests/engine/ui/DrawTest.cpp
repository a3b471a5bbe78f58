/*
 * Checks the quads that UI elements hand to the 2D renderer: their rectangles, texture
 * coordinates, colours, order and clipping. The tests built on the first fixture change a property
 * of one shared image and collect the draw list again, without running a frame in between. The
 * button test at the end does run frames, because its press effect is eased over time. Rectangles
 * are in window pixels with y growing downwards, and texture coordinates run from 0 to 1 with v =
 * 0 at the top.
 */
#include "UITest.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"

#include <cmath>

using namespace engine;

namespace {

class Drawing : public test::UITest {
protected:
    // A 200 x 100 image in the middle of the window: x 540..740, y 310..410.
    Drawing() : image(Box("Bar", MakeCanvas(), {0, 0}, {200, 100})) {}

    // Joins the batches in the order they are collected, so an index into the result is a position
    // in the drawing order. It collects anew on each call, so a list kept from before a property
    // change is stale.
    static std::vector<Quad2D> Quads() {
        std::vector<Quad2D> out;
        for (const auto& b : Draw2D::Collect())
            out.insert(out.end(), b.quads.begin(), b.quads.end());
        return out;
    }
    // Sums the quads one by one, so an overlap counts twice. A match with the element's area
    // therefore speaks against gaps and overlaps alike.
    static float Area(const std::vector<Quad2D>& quads) {
        float a = 0;
        for (const Quad2D& q : quads)
            a += q.rect.width * q.rect.height;
        return a;
    }
    // Makes an opaque white sprite with four bytes per pixel. The size matters where a test
    // depends on aspect ratio or on a border measured in pixels.
    static std::shared_ptr<Sprite> Picture(int w, int h) {
        std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4), 255);
        return Sprite::Create(Texture::FromPixels(w, h, pixels.data(), "test.png"));
    }

    Image* image;
};

TEST_F(Drawing, BarFillsGrowFromTheirOrigin) {
    image->sprite = Picture(4, 4);
    image->type = Image::Type::Filled;
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        Rect rect, uv;
    };
    // Origin 0 is the left or bottom edge and origin 1 the right or top one. A bottom fill of 0.3
    // is 30 pixels high, so it starts at 410 - 30 = 380 and shows the lowest 0.3 of the picture,
    // from v = 0.7. The last row shows that an amount above 1 is treated as 1.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, {540, 310, 50, 100}, {0, 0, 0.25f, 1}},
        {Image::FillMethod::Horizontal, 1, 0.25f, {690, 310, 50, 100}, {0.75f, 0, 0.25f, 1}},
        {Image::FillMethod::Vertical, 0, 0.3f, {540, 380, 200, 30}, {0, 0.7f, 1, 0.3f}},
        {Image::FillMethod::Vertical, 1, 0.3f, {540, 310, 200, 30}, {0, 0, 1, 0.3f}},
        {Image::FillMethod::Horizontal, 0, 7.0f, {540, 310, 200, 100}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(c.method) << " origin " << c.origin);
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillAmount = c.amount;
        std::vector<Quad2D> q = Quads();
        ASSERT_EQ(q.size(), 1u);
        // The texture coordinates are compared as well as the rectangle, because a bar has to crop
        // its picture instead of squeezing it into the smaller area.
        for (auto [got, want] : {std::pair{q[0].rect, c.rect}, std::pair{q[0].uv, c.uv}}) {
            EXPECT_NEAR(got.x, want.x, 1e-3f);
            EXPECT_NEAR(got.y, want.y, 1e-3f);
            EXPECT_NEAR(got.width, want.width, 1e-3f);
            EXPECT_NEAR(got.height, want.height, 1e-3f);
        }
    }
}

TEST_F(Drawing, EmptyAndInvalidFillsDrawNothing) {
    image->type = Image::Type::Filled;
    for (float amount : {0.0f, -1.0f, NAN}) {
        image->fillAmount = amount;
        EXPECT_TRUE(Quads().empty()) << amount;
    }
    image->fillAmount = 0.0f / 0.0f; // a health of 0 out of 0
    // NaN counts as an empty fill, so a ratio with a zero denominator needs no check by the
    // caller.
    EXPECT_EQ(image->EffectiveFill(), 0.0f);
}

TEST_F(Drawing, RadialFillSweepsFromItsOrigin) {
    image->GetComponent<RectTransform>()->SetSizeDelta({200, 200}); // x 540..740, y 260..460
    image->type = Image::Type::Filled;
    image->fillMethod = Image::FillMethod::Radial360;
    for (float amount : {0.125f, 0.25f, 0.5f, 0.9f}) {
        image->fillAmount = amount;
        // The covered area is compared as a share of 200 * 200 = 40000 and may be off by 0.03, or
        // 1200 square pixels. For 0.125 the ideal is 5000.
        EXPECT_NEAR(Area(Quads()) / (200 * 200), amount, 0.03f) << amount;
    }
    // Clockwise from the bottom, half a turn covers the left half.
    image->fillAmount = 0.5f;
    for (const Quad2D& q : Quads())
        EXPECT_LE(q.rect.xMax(), 640 + 1e-3f);
    // Reversing the direction from the same bottom origin sweeps the right half, so no quad may
    // start left of the centre at x 640.
    image->fillClockwise = false;
    for (const Quad2D& q : Quads())
        EXPECT_GE(q.rect.x, 640 - 1e-3f);
    image->fillOrigin = 2; // from the top, counter-clockwise: the left half again
    for (const Quad2D& q : Quads())
        EXPECT_LE(q.rect.xMax(), 640 + 1e-3f);
}

TEST_F(Drawing, PreserveAspectFitsTheSprite) {
    image->sprite = Picture(2, 1);
    image->GetComponent<RectTransform>()->SetSizeDelta({100, 100}); // x 590..690, y 310..410
    image->preserveAspect = true;
    std::vector<Quad2D> q = Quads();
    ASSERT_EQ(q.size(), 1u);
    // A 2:1 picture in a 100 x 100 box keeps the full width and gets half the height, centred: 360
    // - 25 = 335.
    EXPECT_EQ(q[0].rect, (Rect{590, 335, 100, 50}));
}

// Corners keep the sprite's border whole at its size (shrunk to fit a short rectangle), edges
// stretch one way and the middle both ways, and nothing of the rectangle is left uncovered.
TEST_F(Drawing, SlicedSpritesKeepTheirCornersAndStretchTheMiddle) {
    image->sprite = Picture(64, 64);
    image->type = Image::Type::Sliced;
    image->sliceBorder = 16;
    struct Case {
        float scale;
        size_t quads;
        Rect topLeft, middleOrBottomRight;
        Rect topLeftUv, lastUv;
    };
    // The border is 16 of 64 pixels, a quarter of the texture. At scale 1 the corners are 16
    // pixels and the last one starts at (740 - 16, 410 - 16). At scale 4 they would be 64, but two
    // do not fit in a height of 100, so they shrink to 50. The middle row then has no height,
    // which leaves 3 columns by 2 rows, or 6 quads.
    const Case cases[] = {
        {1, 9, {540, 310, 16, 16}, {724, 394, 16, 16}, {0, 0, 0.25f, 0.25f}, {0.75f, 0.75f, 0.25f, 0.25f}},
        {4, 6, {540, 310, 50, 50}, {690, 360, 50, 50}, {0, 0, 0.25f, 0.25f}, {0.75f, 0.75f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        image->sliceScale = c.scale;
        std::vector<Quad2D> q = Quads();
        ASSERT_EQ(q.size(), c.quads);
        EXPECT_NEAR(Area(q), 200 * 100, 1e-2f);
        auto near = [](Rect got, Rect want) {
            EXPECT_NEAR(got.x, want.x, 1e-3f);
            EXPECT_NEAR(got.y, want.y, 1e-3f);
            EXPECT_NEAR(got.width, want.width, 1e-3f);
            EXPECT_NEAR(got.height, want.height, 1e-3f);
        };
        // Finds a quad by its exact top left corner, so the check does not depend on the order of
        // the slices. When none matches, it records a failure and returns the first quad so that
        // the test can go on.
        auto at = [&](float x, float y) {
            for (const Quad2D& quad : q)
                if (quad.rect.x == x && quad.rect.y == y) return quad;
            ADD_FAILURE() << "no quad at " << x << ", " << y;
            return q.front();
        };
        Quad2D first = at(c.topLeft.x, c.topLeft.y), last = at(c.middleOrBottomRight.x, c.middleOrBottomRight.y);
        near(first.rect, c.topLeft);
        near(first.uv, c.topLeftUv);
        near(last.rect, c.middleOrBottomRight);
        near(last.uv, c.lastUv);
    }
    image->sliceScale = 1;
    // With nine slices the centre one is at index 4. It spans what the 16-pixel borders leave: 200
    // - 32 = 168 by 100 - 32 = 68.
    Quad2D middle = Quads()[4];
    EXPECT_EQ(middle.rect, (Rect{556, 326, 168, 68}));
    EXPECT_EQ(middle.uv, (Rect{0.25f, 0.25f, 0.5f, 0.5f}));
}

TEST_F(Drawing, GroupAlphaAndTintMultiplyColours) {
    image->color = {1, 0.5f, 0.5f, 0.8f};
    GameObject& canvas = image->transform().parent()->gameObject();
    canvas.AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* own = image->gameObject().AddComponent<CanvasGroup>();
    own->alpha = 0.5f;
    image->SetTint({0.5f, 1, 1, 1});
    std::vector<Quad2D> q = Quads();
    ASSERT_EQ(q.size(), 1u);
    // Alpha is 0.8 * 0.5 * 0.5 = 0.2 from the image and both groups, and red is 1 * 0.5 from the
    // tint.
    EXPECT_EQ(q[0].color, (Color{0.5f, 0.5f, 0.5f, 0.2f}));
    own->ignoreParentGroups = true;
    // Without the canvas's group the alpha is 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(Quads()[0].color.a, 0.4f);
    own->alpha = 0;
    // A fully transparent element yields no quads at all, not quads with zero alpha.
    EXPECT_TRUE(Quads().empty());
}

TEST_F(Drawing, ChildrenDrawOverParentsAndMasksClipThem) {
    auto* mask = image->gameObject().AddComponent<RectMask>();
    Image* inside = Box("Inside", image, {0, 0}, {50, 50});
    inside->color = Color::Red();
    Image* gone = Box("Gone", image, {500, 0}, {50, 50}); // wholly outside the mask
    (void)gone;
    std::vector<Draw2D::Batch> batches = Draw2D::Collect();
    ASSERT_EQ(batches.size(), 2u) << "the mask itself, then what it clips";
    EXPECT_FALSE(batches[0].clipped);
    EXPECT_TRUE(batches[1].clipped);
    EXPECT_EQ(batches[1].clip, (Rect{540, 310, 200, 100}));
    // Just the inner box is left here: the one wholly outside is dropped before drawing and not
    // left to the clip rectangle.
    ASSERT_EQ(batches[1].quads.size(), 1u);
    EXPECT_EQ(batches[1].quads[0].color, Color::Red());
    mask->SetEnabled(false);
    // With the mask off, the box outside comes back, making three quads with the image and the
    // inner box.
    EXPECT_EQ(Quads().size(), 3u);
}

TEST_F(Drawing, CanvasesDrawBySortOrder) {
    image->color = Color::Blue();
    // The sort order decides, not the order of creation: this canvas is made second, but its -1
    // puts it underneath.
    Box("Top", MakeCanvas("Overlay", -1), {0, 0}, {10, 10})->color = Color::Green();
    std::vector<Quad2D> q = Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].color, Color::Green());
    EXPECT_EQ(q[1].color, Color::Blue());
}

TEST_F(Drawing, ScaledElementsDrawScaled) {
    image->transform().SetLocalScale({0.5f, 2, 1});
    std::vector<Quad2D> q = Quads();
    ASSERT_EQ(q.size(), 1u);
    // Scaling works about the centre (640, 360): the width halves to 100 and the height doubles to
    // 200.
    EXPECT_EQ(q[0].rect, (Rect{590, 260, 100, 200}));
}

} // namespace

namespace {

class Pressing : public test::UITest {};

// A held button and its label are drawn a little smaller about the button's centre, easing in over
// a few frames and back out on release; it still takes the pointer over its whole rectangle.
TEST_F(Pressing, AHeldButtonShrinksAboutItsCentreAndComesBack) {
    Canvas* canvas = MakeCanvas();
    Image* face = Box("Button", canvas, {0, 0}, {200, 100}); // x 540..740, y 310..410
    auto* button = face->gameObject().AddComponent<Button>();
    Box("Label", face, {0, 0}, {100, 40})->raycastTarget = false;
    // The face is drawn before its label, so index 0 is the button and index 1 the label.
    auto rects = [] {
        std::vector<Rect> out;
        for (const auto& b : Draw2D::Collect())
            for (const auto& q : b.quads)
                out.push_back(q.rect);
        return out;
    };
    Frame();
    ASSERT_EQ(rects().size(), 2u);
    EXPECT_EQ(rects()[0], Rect(540, 310, 200, 100));

    // This point is 5 pixels inside the resting corner. With a press scale below 0.95 the drawn
    // face no longer reaches it, yet the press must hold.
    Down({735, 405}); // near the corner
    Frame(6);
    auto held = rects();
    float k = button->pressScale;
    EXPECT_NEAR(held[0].width, 200 * k, 0.01f);
    EXPECT_NEAR(held[0].center().x, 640, 0.01f);
    EXPECT_NEAR(held[0].center().y, 360, 0.01f);
    EXPECT_NEAR(held[1].width, 100 * k, 0.01f) << "the label shrinks with it";
    EXPECT_TRUE(button->IsPressed()) << "the corner is still on the button";

    Up({735, 405});
    Frame();
    EXPECT_GT(rects()[0].width, 200 * k) << "easing back";
    Frame(6);
    // The comparison is exact, so the easing has to end at full size and not merely approach it.
    EXPECT_EQ(rects()[0], Rect(540, 310, 200, 100));
}

} // namespace
