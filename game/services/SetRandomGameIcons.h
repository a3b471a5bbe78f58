#pragma once

#include "engine/core/Component.h"
#include "engine/core/RandomSeed.h"

#include <random>
#include <vector>

namespace engine {
class Animator;
}

namespace game {

// A strip of the developer's game icons showing one at a time, a random one every few seconds. Each
// icon is a button named with its store link, opened through the store-link allow-list.
class SetRandomGameIcons : public engine::Behaviour {
    CONVOY_COMPONENT(SetRandomGameIcons, engine::Behaviour)
public:
    float delay = 0.0f;
    float waitTime = 5.0f;
    int randomNum = 0;
    engine::Ref<engine::Animator> m_anim;

    void ShowRandomIcons();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<SetRandomGameIcons>& t);

private:
    engine::Sequence CycleIcons();

    std::vector<std::pair<engine::Ref<engine::GameObject>, int>> listeners_;
    std::mt19937 random_{engine::NextRandomSeed()};
};

} // namespace game
