#pragma once

#include <cstdint>

namespace game {

// How the player steers, chosen in the menus and carried in SceneController::CurrentSteeringMode.
enum class SteeringMode : int32_t {
    Wheel = 0,
    Buttons = 1,
    Tilt = 2,
};

} // namespace game
