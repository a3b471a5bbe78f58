#pragma once

#include <cstdint>

namespace game {

// Who the user controls: one roster entry of the gameplay scene at a time.
enum class PlayerName : int32_t {
    none = 0,
    ArmouredBankVan = 1,
    BankCashVan = 2,
    // A third-person character followed by the vehicle camera.
    BankMan = 3,
    // The first-person shooter on foot, and the one riding on the armoured van.
    FPS = 4,
    FPS2 = 5,
    // The camera rig of camera-view tasks.
    CameraPlayer = 6,
};

} // namespace game
