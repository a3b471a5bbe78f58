#pragma once

#include "game/core/RewardedVideoType.h"

#include <functional>

namespace game {

// Remembers which kind of reward the last video request was for, so that a completion shared by
// several offers knows what to grant. The kind stays until the next request overwrites it.
class RewardedVideoHandler {
public:
    static RewardedVideoHandler instance;

    RewardedVideoType m_rewardedVideoType = RewardedVideoType::TimeReward;

    // The request every guarded offer makes: store `type`, ask the ads facade for a video that calls
    // `onComplete` once watched (or `onNoReward` when none can be shown), then clear the one-shot
    // guard. Returns false, having done nothing, when no facade is in the scene; the caller then
    // grants at once.
    static bool RequestVideo(RewardedVideoType type, std::function<void()> onComplete,
                             std::function<void()> onNoReward = {});

    // The guarded completion: runs `grant` unless a reward was already granted for this request,
    // then sets the guard.
    static void CompleteOnce(const std::function<void()>& grant);
};

} // namespace game
