#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace game {
class ArmouredGunController;
}

namespace convoytest {

// Watches the on-foot player's health on its object and keeps each hit it took, frame by frame.
class TestPlayerHealth : public engine::Behaviour {
    CONVOY_COMPONENT(TestPlayerHealth, engine::Behaviour)
public:
    std::vector<float> hits;     // the amounts
    std::vector<float> hitTimes; // scaled time of each

    game::ArmouredGunController* health() const;
    float hitPoints() const;

    void OnEnable() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<TestPlayerHealth>&) {}

private:
    float last_ = -1;
};

// Makes `body` the on-foot player's health (with a gun in hand, which it needs to take hits) at
// `hitPoints`, watched by a TestPlayerHealth.
TestPlayerHealth* MakePlayerHealth(engine::GameObject* body, float hitPoints = 100);

// Counts how often its object was shown.
class ShowCounter : public engine::Behaviour {
    CONVOY_COMPONENT(ShowCounter, engine::Behaviour)
public:
    int shown = 0;
    void OnEnable() override { ++shown; }
    static void Reflect(engine::TypeBuilder<ShowCounter>&) {}
};

} // namespace convoytest
