/*
 * Checks shapes that are built from thin upright rectangles and handed one by one to a sink. The
 * tests pass in a sink that records the rectangles and sums them up, then compare total area and
 * extent with the exact shape. The clipping test puts another sink in front of the recorder.
 */
#include "kits/shapes/Shapes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace engine;
using namespace kits::shapes;

namespace {

// The minimum corner is kept in bounds and the maximum in x1 and y1; the width and height of
// bounds stay 0. Overlapping rectangles count twice in the area, so overlap shows up as too large
// a sum.
struct Filled {
    std::vector<Rect> rects;
    float area = 0;
    Rect bounds{INFINITY, INFINITY, 0, 0};
    float x1 = -INFINITY, y1 = -INFINITY;

    RectSink Sink() {
        // The sink holds a pointer to this object, which must therefore outlive it and stay in
        // place.
        return [this](Rect r) {
            rects.push_back(r);
            area += r.width * r.height;
            bounds.x = std::min(bounds.x, r.x);
            bounds.y = std::min(bounds.y, r.y);
            x1 = std::max(x1, r.xMax());
            y1 = std::max(y1, r.yMax());
        };
    }
};

float TriangleArea(Vector2 a, Vector2 b, Vector2 c) {
    // Half the cross product of two edges; the absolute value makes the order of the corners
    // irrelevant. The upright case gives 40 * 30 / 2 = 600.
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
}

TEST(Shapes, TrianglesCoverTheirAreaWithinTheirBounds) {
    struct Case {
        const char* name;
        Vector2 a, b, c;
    } cases[] = {
        {"upright", {0, 0}, {40, 0}, {20, 30}},
        {"thin and tilted", {0, 0}, {100, 10}, {5, 12}},
        {"given clockwise", {20, 30}, {40, 0}, {0, 0}},
        {"negative coordinates", {-50, -10}, {-10, -40}, {-30, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Filled f;
        FillTriangle(c.a, c.b, c.c, 1.0f, f.Sink());
        const float expected = TriangleArea(c.a, c.b, c.c);
        // Strips sample the width at their middle: the error is a sliver along the top and bottom.
        EXPECT_NEAR(f.area, expected, expected * 0.05f);
        EXPECT_GE(f.bounds.x, std::min({c.a.x, c.b.x, c.c.x}) - 1e-3f);
        EXPECT_LE(f.x1, std::max({c.a.x, c.b.x, c.c.x}) + 1e-3f);
        EXPECT_GE(f.bounds.y, std::min({c.a.y, c.b.y, c.c.y}) - 1e-3f);
        EXPECT_LE(f.y1, std::max({c.a.y, c.b.y, c.c.y}) + 1e-3f);
    }
}

TEST(Shapes, DegenerateShapesEmitNothing) {
    Filled f;
    FillTriangle({0, 0}, {10, 0}, {20, 0}, 1.0f, f.Sink());
    FillTriangle({0, 0}, {10, 10}, {5, 5}, 0.0f, f.Sink());
    FillDisc({0, 0}, 0.0f, 1.0f, f.Sink());
    FillDisc({0, 0}, 5.0f, -1.0f, f.Sink());
    // Comparisons with NaN are false, so a test for a radius of 0 or less wouldn't catch it.
    FillDisc({0, 0}, NAN, 1.0f, f.Sink());
    EXPECT_TRUE(f.rects.empty());
}

TEST(Shapes, DiscIsRoundAndCentred) {
    Filled f;
    FillDisc({10, -5}, 20.0f, 0.5f, f.Sink());
    EXPECT_NEAR(f.area, 3.14159265f * 400.0f, 400.0f * 0.05f);
    EXPECT_NEAR((f.bounds.x + f.x1) * 0.5f, 10.0f, 1e-3f);
    EXPECT_NEAR((f.bounds.y + f.y1) * 0.5f, -5.0f, 1e-3f);
}

TEST(Shapes, ArrowPointsAlongItsDirection) {
    struct Case {
        const char* name;
        Vector2 direction;
        Vector2 expectedTip; // the extreme point along the direction
    } cases[] = {
        {"right", {1, 0}, {100, 50}},
        {"up", {0, 1}, {100, 50}},
        {"down when no direction is given", {0, 0}, {100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Filled f;
        FillArrow({100, 50}, c.direction, 30, 20, 0.5f, f.Sink());
        ASSERT_FALSE(f.rects.empty());
        Vector2 d = c.direction == Vector2::Zero() ? Vector2(0, -1) : c.direction;
        // Everything lies behind the tip, none of it more than the length behind.
        for (const Rect& r : f.rects)
            for (Vector2 corner : {Vector2(r.x, r.y), Vector2(r.xMax(), r.yMax())}) {
                // Two opposite corners are enough because the directions used here run along an
                // axis.
                float along = Vector2::Dot(corner - c.expectedTip, d);
                EXPECT_LE(along, 1e-3f);
                EXPECT_GE(along, -30.0f - 1e-3f);
            }
        EXPECT_NEAR(f.area, 30.0f * 20.0f * 0.5f, 30.0f);
    }
}

TEST(Shapes, ClipKeepsOnlyTheInside) {
    Filled f;
    RectSink clipped = ClipTo(Rect(0, 0, 10, 10), f.Sink());
    clipped(Rect(-5, -5, 10, 10));
    // Wholly outside, so nothing is passed on, not even an empty rectangle.
    clipped(Rect(20, 20, 5, 5));
    clipped(Rect(2, 2, 3, 3));
    ASSERT_EQ(f.rects.size(), 2u);
    EXPECT_EQ(f.rects[0], Rect(0, 0, 5, 5));
    EXPECT_EQ(f.rects[1], Rect(2, 2, 3, 3));
}

} // namespace
