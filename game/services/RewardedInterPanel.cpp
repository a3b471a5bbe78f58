/*
 * Counts down in a text field and then asks for a rewarded interstitial, or goes straight to a
 * plain one when declined. OnEnable starts the CountDown sequence, and Nothanks stops it. Both
 * endings reset `i` before hiding the panel, so the next opening counts from three again.
 */
#include "game/services/RewardedInterPanel.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Text.h"
#include "game/services/AdsManagerWrapper.h"

#include <string>

namespace game {

CONVOY_REGISTER(RewardedInterPanel)

namespace {
constexpr int kCountDownSeconds = 3;
} // namespace

void RewardedInterPanel::Reflect(engine::TypeBuilder<RewardedInterPanel>& t) {
    t.Field("msg", &RewardedInterPanel::msg);
    t.Field("i", &RewardedInterPanel::i);
    t.Operation("Nothanks", &RewardedInterPanel::Nothanks);
    t.Operation("Reward", &RewardedInterPanel::Reward);
}

void RewardedInterPanel::OnEnable() { StartSequence("CountDown", CountDown()); }

engine::Sequence RewardedInterPanel::CountDown() {
    // From 3 the text shows 3, 2 and 1 for a second each. A starting value of zero or less skips
    // straight to the ad.
    while (i > 0) {
        if (engine::Text* t = msg) t->SetText("Ads Starting in " + std::to_string(i) + " sec");
        co_await engine::WaitSeconds(1.0);
        --i;
    }
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance) ads->ShowRewardedInterStitial([] {});
    i = kCountDownSeconds;
    gameObject().SetActive(false);
}

void RewardedInterPanel::Nothanks() {
    // Stopped first, so the countdown cannot go on to ask for its own ad as well.
    StopSequence("CountDown");
    i = kCountDownSeconds;
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance) ads->ShowInterstitial();
    gameObject().SetActive(false);
}

} // namespace game
