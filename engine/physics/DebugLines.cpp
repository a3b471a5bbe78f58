/*
 * Collects coloured lines with an expiry time each, in two parallel arrays that must grow, shrink
 * and clear together. BeginFrame sets the clock that later AddLine calls count from.
 */
#include "engine/physics/DebugLines.h"

namespace engine {

void DebugLines::SetEnabled(bool on) {
    enabled_ = on;
    if (!on) {
        lines_.clear();
        expiry_.clear();
    }
}

void DebugLines::AddLine(Vector3 from, Vector3 to, Color color, float duration) {
    if (!enabled_) return;
    lines_.push_back({from, to, color});
    // Added at time 10 with duration 2, a line expires at 12.
    expiry_.push_back(duration > 0 ? now_ + duration : -1.0);
}

void DebugLines::AddBox(Vector3 center, Quaternion rotation, Vector3 h, Color color, float duration) {
    if (!enabled_) return;
    Vector3 c[8];
    // Bits 0, 1 and 2 of the index pick the sign of x, y and z: corner 5 is (+x, -y, +z).
    for (int i = 0; i < 8; ++i)
        c[i] = center + rotation * Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                     {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges)
        AddLine(c[e[0]], c[e[1]], color, duration);
}

void DebugLines::BeginFrame(double now) {
    now_ = now;
    size_t out = 0;
    // Compacts both arrays in place, keeping order; -1 fails the test from time 0 on.
    for (size_t i = 0; i < lines_.size(); ++i)
        if (expiry_[i] > now) {
            lines_[out] = lines_[i];
            expiry_[out] = expiry_[i];
            ++out;
        }
    lines_.resize(out);
    expiry_.resize(out);
}

} // namespace engine
