#pragma once

#include <cstdint>

namespace game {

// How a button that can be held or tapped works: aim or run while held, flip on each press, or
// both (a tap flips, a hold longer than 0.4 s works until released).
enum class zoomType : int32_t { hold = 0, toggle = 1, both = 2 };
enum class sprintType : int32_t { hold = 0, toggle = 1, both = 2 };

// The press-to-release time below which a release keeps the state a press flipped.
template <class Mode>
constexpr float HoldDelay(Mode mode) {
    return mode == Mode::hold ? 0.0f : (mode == Mode::toggle ? 999.0f : 0.4f);
}

} // namespace game
