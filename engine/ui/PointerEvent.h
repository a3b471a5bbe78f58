#pragma once

#include "engine/core/Math.h"

namespace engine {

// One pointer sample from the host: a finger, or the mouse (which the UI treats as one more finger).
// Positions are window pixels with the origin at the top left, as the drawing uses them.
struct PointerEvent {
    enum class Phase { Down, Move, Up, Cancel };

    Phase phase = Phase::Move;
    int pointerId = 0;
    Vector2 position;
    // The mouse keeps hovering after a release; a lifted finger does not.
    bool isMouse = false;

    static PointerEvent Down(int id, Vector2 at) { return {Phase::Down, id, at, false}; }
    static PointerEvent Move(int id, Vector2 at) { return {Phase::Move, id, at, false}; }
    static PointerEvent Up(int id, Vector2 at) { return {Phase::Up, id, at, false}; }
    static PointerEvent Cancel(int id, Vector2 at) { return {Phase::Cancel, id, at, false}; }
};

} // namespace engine
