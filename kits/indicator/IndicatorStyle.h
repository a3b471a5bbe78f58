#pragma once

#include "engine/core/Math.h"

namespace engine {
template <class S>
class RecordBuilder;
}

namespace kits::indicator {

// How the pointers of one kind of target look. Sizes are in canvas units, so a phone and a desktop
// window show them alike.
struct IndicatorStyle {
    engine::Color color{1.0f, 0.8f, 0.1f, 1.0f};
    // The arrow at the screen edge: from its tip to its base, and across the base.
    float arrowLength = 34.0f;
    float arrowWidth = 30.0f;
    // The dot behind the arrow; 0 for none.
    float dotRadius = 11.0f;
    // While the target is in view, a marker over it pointing down at it.
    bool showOnScreen = true;
    float onScreenSize = 22.0f;
    // Added to the target's position: point above a vehicle's roof rather than at its middle.
    engine::Vector3 worldOffset{0.0f, 0.0f, 0.0f};

    static void Reflect(engine::RecordBuilder<IndicatorStyle>& r);
};

} // namespace kits::indicator
