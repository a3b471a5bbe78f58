#pragma once

#include "engine/core/Math.h"

namespace kits::indicator {

// Where a pointer goes for a target that the camera projects to `screenPoint` (pixels, origin at the
// bottom left, z the distance in front of the camera, negative behind it), within `area` (pixels,
// origin at the bottom left) kept `margin` pixels clear of its edges.
struct PointerPlacement {
    engine::Vector2 position;  // pixels, origin at the bottom left
    engine::Vector2 direction; // unit; where the arrow points
    bool onScreen = false;     // the target itself is in view (the pointer is over it)

    static PointerPlacement For(engine::Vector3 screenPoint, engine::Rect area, float margin);
};

} // namespace kits::indicator
