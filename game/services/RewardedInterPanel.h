#pragma once

#include "engine/core/Component.h"

namespace engine {
class Text;
}

namespace game {

// A count-down panel before an interstitial; its decline button shows the interstitial at once.
class RewardedInterPanel : public engine::Behaviour {
    CONVOY_COMPONENT(RewardedInterPanel, engine::Behaviour)
public:
    engine::Ref<engine::Text> msg;
    int i = 3;

    void Nothanks();
    void Reward() {}

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<RewardedInterPanel>& t);

private:
    engine::Sequence CountDown();
};

} // namespace game
