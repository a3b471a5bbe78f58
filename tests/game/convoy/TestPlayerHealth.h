#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace convoytest {

// Stands in for the on-foot player's health in these tests: takes "ApplyDamage" like the real one
// and keeps what reached it.
class TestPlayerHealth : public engine::Behaviour {
    CONVOY_COMPONENT(TestPlayerHealth, engine::Behaviour)
public:
    float hitPoints = 100;
    std::vector<float> hits;      // the amounts
    std::vector<float> hitTimes;  // scaled time of each

    void ApplyDamage(float amount);

    static void Reflect(engine::TypeBuilder<TestPlayerHealth>& t);
};

// Counts how often its object was shown.
class ShowCounter : public engine::Behaviour {
    CONVOY_COMPONENT(ShowCounter, engine::Behaviour)
public:
    int shown = 0;
    void OnEnable() override { ++shown; }
    static void Reflect(engine::TypeBuilder<ShowCounter>&) {}
};

} // namespace convoytest
