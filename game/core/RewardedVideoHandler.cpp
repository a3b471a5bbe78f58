/*
 * Starts a rewarded-video request and lets its completion pay out once. RequestVideo stores the
 * kind and hands both callbacks on, then clears the shared flag in PluginsInitialization that
 * CompleteOnce tests and sets.
 */
#include "game/core/RewardedVideoHandler.h"

#include "game/services/AdsManagerWrapper.h"
#include "game/services/PluginsInitialization.h"

namespace game {

RewardedVideoHandler RewardedVideoHandler::instance;

bool RewardedVideoHandler::RequestVideo(RewardedVideoType type, std::function<void()> onComplete,
                                        std::function<void()> onNoReward) {
    AdsManagerWrapper* ads = AdsManagerWrapper::Instance;
    if (!ads) return false;
    instance.m_rewardedVideoType = type;
    ads->ShowRewardedVideo(std::move(onComplete), std::move(onNoReward));
    PluginsInitialization::isRewarded = false;
    return true;
}

void RewardedVideoHandler::CompleteOnce(const std::function<void()>& grant) {
    if (PluginsInitialization::isRewarded) return;
    if (grant) grant();
    // An empty `grant` uses up the request too, because the flag is set either way.
    PluginsInitialization::isRewarded = true;
}

} // namespace game
