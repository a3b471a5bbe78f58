/*
 * Keeps one angle and derives the whole pose from it, so no position error builds up from frame to
 * frame. LateUpdate advances the angle after the ordinary updates, and Place turns it into a
 * position.
 */
#include "game/demo/DemoOrbit.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/serialize/Fields.h"

#include <cmath>

namespace game {

CONVOY_REGISTER(DemoOrbit)

void DemoOrbit::Reflect(engine::TypeBuilder<DemoOrbit>& t) {
    t.Field("target", &DemoOrbit::target);
    t.Field("radius", &DemoOrbit::radius);
    t.Field("height", &DemoOrbit::height);
    t.Field("degreesPerSecond", &DemoOrbit::degreesPerSecond);
    t.Field("startAngle", &DemoOrbit::startAngle);
}

void DemoOrbit::Start() {
    angle_ = startAngle;
    Place();
}

void DemoOrbit::LateUpdate() {
    angle_ = engine::Mathf::Repeat(angle_ + degreesPerSecond * engine::Time::DeltaTime(), 360.0f);
    Place();
}

void DemoOrbit::Place() {
    float a = angle_ * engine::Mathf::Deg2Rad;
    // At angle 0 the offset is (0, height, -radius); at 90 it is (-radius, height, 0). LookAt must
    // follow, since it aims from the new position.
    transform().SetPosition(target + engine::Vector3(-std::sin(a) * radius, height, -std::cos(a) * radius));
    transform().LookAt(target);
}

} // namespace game
