#pragma once

namespace game {

// What a rewarded video grants once watched.
enum class RewardedVideoType : int {
    TimeReward = 0,
    HealthReward = 1,
    VSCashReward = 2,
    LevelReward = 3,
    FreeModeReward = 4,
    none = 5,
};

} // namespace game
