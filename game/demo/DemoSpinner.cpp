/*
 * Turns the object each frame and, when bobbing is on, sets its height from a wrapped clock and
 * the local position stored at Start.
 */
#include "game/demo/DemoSpinner.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/serialize/Fields.h"

#include <cmath>

namespace game {

CONVOY_REGISTER(DemoSpinner)

void DemoSpinner::Reflect(engine::TypeBuilder<DemoSpinner>& t) {
    t.Field("degreesPerSecond", &DemoSpinner::degreesPerSecond);
    t.Field("bobHeight", &DemoSpinner::bobHeight);
    t.Field("bobPeriod", &DemoSpinner::bobPeriod);
}

void DemoSpinner::Start() { home_ = transform().localPosition(); }

void DemoSpinner::Update() {
    float dt = engine::Time::DeltaTime();
    transform().Rotate(degreesPerSecond * dt);
    // Also keeps a zero period out of the division below.
    if (bobHeight == 0.0f || !(bobPeriod > 0.0f)) return;
    time_ = engine::Mathf::Repeat(time_ + dt, bobPeriod);
    // The lift is 0 at the start of a period, bobHeight at half of it and 0 again at the end, so
    // with a positive height home_ is the lowest point.
    float lift = 0.5f * bobHeight * (1.0f - std::cos(time_ / bobPeriod * 2.0f * engine::Mathf::PI));
    transform().SetLocalPosition(home_ + engine::Vector3(0.0f, lift, 0.0f));
}

} // namespace game
