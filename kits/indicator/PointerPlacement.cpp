#include "kits/indicator/PointerPlacement.h"

#include <algorithm>
#include <cmath>

namespace kits::indicator {

using engine::Vector2;

namespace {
// A point at infinity still has a side; not-a-number has none.
float Finite(float v) { return std::isnan(v) ? 0.0f : std::isinf(v) ? std::copysign(1e9f, v) : v; }
} // namespace

PointerPlacement PointerPlacement::For(engine::Vector3 p, engine::Rect area, float margin) {
    p = {Finite(p.x), Finite(p.y), Finite(p.z)};
    PointerPlacement out;
    // A margin wider than the area leaves its centre as the only place.
    const float mx = std::clamp(margin, 0.0f, area.width * 0.5f);
    const float my = std::clamp(margin, 0.0f, area.height * 0.5f);
    const Vector2 centre = area.center();
    const bool behind = p.z < 0;
    if (!behind && p.x >= area.x && p.x <= area.xMax() && p.y >= area.y && p.y <= area.yMax()) {
        out.position = {p.x, p.y};
        out.direction = {0, -1};
        out.onScreen = true;
        return out;
    }
    Vector2 d{p.x - centre.x, p.y - centre.y};
    // Behind the camera the projection comes out mirrored through the centre.
    if (behind) d = -d;
    // Straight behind: point down, towards the player's back.
    if (d.SqrMagnitude() < 1e-8f) d = {0, -1};
    // Scale the direction until it meets the inset rectangle.
    const float hx = area.width * 0.5f - mx, hy = area.height * 0.5f - my;
    float t = INFINITY;
    if (std::fabs(d.x) > 1e-9f) t = std::min(t, hx / std::fabs(d.x));
    if (std::fabs(d.y) > 1e-9f) t = std::min(t, hy / std::fabs(d.y));
    if (!std::isfinite(t)) t = 0;
    out.position = centre + d * t;
    out.direction = d.Normalized();
    out.onScreen = false;
    return out;
}

} // namespace kits::indicator
