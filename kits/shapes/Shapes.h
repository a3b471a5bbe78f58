#pragma once

#include "engine/core/Math.h"

#include <functional>

namespace kits::shapes {

// Filled shapes made of axis-aligned strips, for code that can only draw rectangles (UI graphics,
// Draw2D). Coordinates are in any units with y up; `strip` is the height of one strip in the same
// units: about two pixels keeps edges smooth. A strip that would be empty is not emitted.
using RectSink = std::function<void(engine::Rect)>;

void FillTriangle(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, float strip, const RectSink& emit);
void FillDisc(engine::Vector2 centre, float radius, float strip, const RectSink& emit);
// An arrow head: its tip at `tip`, pointing along `direction`, `length` from tip to base and `width`
// across the base. A zero direction points down.
void FillArrow(engine::Vector2 tip, engine::Vector2 direction, float length, float width, float strip,
               const RectSink& emit);
// A dart: an arrow head whose base is cut in by `notch` (a share of the length), so which end leads
// reads at a glance at any angle, where a plain triangle near equilateral does not.
void FillDart(engine::Vector2 tip, engine::Vector2 direction, float length, float width, float notch,
              float strip, const RectSink& emit);

// The overlap of two rectangles; false when they do not overlap.
bool Intersect(engine::Rect a, engine::Rect b, engine::Rect& out);
// Passes on the part of each rectangle inside `clip`.
RectSink ClipTo(engine::Rect clip, RectSink emit);

} // namespace kits::shapes
