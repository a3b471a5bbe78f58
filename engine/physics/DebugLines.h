#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace engine {

struct DebugLine {
    Vector3 from;
    Vector3 to;
    Color color;
};

// Lines in world space that a renderer draws on top of the scene: collider outlines from physics,
// and anything else an area wants to show (navigation meshes, agent paths). Switched off by default;
// while off, nothing is collected.
class DebugLines {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);

    // Kept for `duration` seconds of real time, or for the current frame only when 0.
    void AddLine(Vector3 from, Vector3 to, Color color, float duration = 0.0f);
    void AddBox(Vector3 center, Quaternion rotation, Vector3 halfExtents, Color color, float duration = 0.0f);

    const std::vector<DebugLine>& lines() const { return lines_; }
    // Drops this frame's lines and the timed ones that ran out; `now` is real time in seconds.
    void BeginFrame(double now);

private:
    bool enabled_ = false;
    double now_ = 0;
    std::vector<DebugLine> lines_;
    std::vector<double> expiry_; // per line: real time it goes, or < 0 for this frame only
};

} // namespace engine
