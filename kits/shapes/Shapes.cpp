/*
 * Builds triangles, discs and arrows out of thin horizontal rectangles, the one shape a sink
 * accepts. Arrows and darts reduce to FillTriangle, and ClipTo wraps a sink so that it receives
 * only the parts inside a rectangle.
 */
#include "kits/shapes/Shapes.h"

#include <algorithm>
#include <cmath>

namespace kits::shapes {

using engine::Rect;
using engine::Vector2;

namespace {

// Widens [lo, hi] by the x at height y of the edge p-q, when the edge spans that height.
void Span(Vector2 p, Vector2 q, float y, float& lo, float& hi) {
    // A level edge would divide by zero; the other two edges already give the width at that
    // height.
    if ((y < std::min(p.y, q.y)) || (y > std::max(p.y, q.y)) || p.y == q.y) return;
    float x = p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y);
    lo = std::min(lo, x);
    hi = std::max(hi, x);
}

} // namespace

void FillTriangle(Vector2 a, Vector2 b, Vector2 c, float strip, const RectSink& emit) {
    if (!(strip > 0)) return;
    const float y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
    // Counted in strips so that float steps cannot add or lose one.
    const int count = std::max(1, static_cast<int>(std::ceil((y1 - y0) / strip)));
    // The height is shared out evenly, so strips may be thinner than asked: a height of 5 with
    // strip 2 gives three of 1.67.
    const float h = (y1 - y0) / static_cast<float>(count);
    if (!(h > 0)) return;
    for (int i = 0; i < count; ++i) {
        const float y = y0 + h * static_cast<float>(i);
        // Measuring at mid-height balances what a strip adds and cuts off along a slanted edge.
        const float mid = y + h * 0.5f;
        float lo = INFINITY, hi = -INFINITY;
        Span(a, b, mid, lo, hi);
        Span(b, c, mid, lo, hi);
        Span(c, a, mid, lo, hi);
        if (hi > lo) emit(Rect(lo, y, hi - lo, h));
    }
}

void FillDisc(Vector2 centre, float radius, float strip, const RectSink& emit) {
    if (!(strip > 0) || !(radius > 0)) return;
    const int count = std::max(1, static_cast<int>(std::ceil(2 * radius / strip)));
    const float h = 2 * radius / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        const float y = centre.y - radius + h * static_cast<float>(i);
        const float dy = y + h * 0.5f - centre.y;
        // Radius 5 with strip 2 gives five strips; the outer ones have dy = 4 and half = 3. The
        // max keeps rounding from feeding the root a negative number.
        const float half = std::sqrt(std::max(0.0f, radius * radius - dy * dy));
        if (half > 0) emit(Rect(centre.x - half, y, 2 * half, h));
    }
}

void FillArrow(Vector2 tip, Vector2 direction, float length, float width, float strip, const RectSink& emit) {
    Vector2 d = direction.Normalized();
    if (d == Vector2::Zero()) d = {0, -1};
    const Vector2 side{-d.y, d.x};
    const Vector2 base = tip - d * length;
    FillTriangle(tip, base + side * (width * 0.5f), base - side * (width * 0.5f), strip, emit);
}

void FillDart(Vector2 tip, Vector2 direction, float length, float width, float notch, float strip,
              const RectSink& emit) {
    Vector2 d = direction.Normalized();
    if (d == Vector2::Zero()) d = {0, -1};
    const Vector2 side{-d.y, d.x};
    const Vector2 base = tip - d * length;
    // With length 20 and notch 0.35 the cut lies 7 units in from the base. The 0.9 cap keeps it
    // short of the tip, where both halves would collapse.
    const Vector2 cut = base + d * (length * std::clamp(notch, 0.0f, 0.9f));
    FillTriangle(tip, base + side * (width * 0.5f), cut, strip, emit);
    FillTriangle(tip, cut, base - side * (width * 0.5f), strip, emit);
}

bool Intersect(Rect a, Rect b, Rect& out) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that merely touch do not count as overlapping, and out is then left unchanged.
    if (!(x1 > x0) || !(y1 > y0)) return false;
    out = Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

RectSink ClipTo(Rect clip, RectSink emit) {
    // The returned sink owns its copy of emit, but anything emit refers to must outlive it.
    return [clip, emit = std::move(emit)](Rect r) {
        Rect inside;
        if (Intersect(r, clip, inside)) emit(inside);
    };
}

} // namespace kits::shapes
