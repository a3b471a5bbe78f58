/*
 * Slides an object back and forth along a straight line, one physics step at a time. Start records
 * the origin, and FixedUpdate advances along_, the share of travel covered, then places the object
 * from it, so position error does not build up.
 */
#include "kits/fps/MovingPlatform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serialize/Fields.h"

namespace kits::fps {

CONVOY_REGISTER(MovingPlatform)

void MovingPlatform::Reflect(engine::TypeBuilder<MovingPlatform>& t) {
    using M = MovingPlatform;
    t.Field("travel", &M::travel);
    t.Field("speed", &M::speed);
    t.Field("wait", &M::wait);
    t.Field("isElevator", &M::isElevator);
}

void MovingPlatform::Start() {
    start_ = transform().position();
    if (!GetComponent<engine::Rigidbody>())
        engine::Log::Warning("MovingPlatform on '", gameObject().Path(),
                             "': no rigid body; it moves but does not push what stands on it");
}

void MovingPlatform::FixedUpdate() {
    const float length = travel.Magnitude();
    if (!(length > 0.0f) || !(speed > 0.0f)) return;
    const float dt = engine::Time::FixedDeltaTime();
    // waited_ starts at zero, so the platform also pauses before its first departure.
    if (waited_ < wait) {
        waited_ += dt;
        return;
    }
    // Dividing by length turns metres into a share: 2 m/s over 6 m for 0.02 s adds about 0.0067.
    along_ += (outward_ ? 1.0f : -1.0f) * speed * dt / length;
    if (along_ >= 1.0f || along_ <= 0.0f) {
        along_ = engine::Mathf::Clamp01(along_);
        outward_ = !outward_;
        waited_ = 0.0f;
    }
    const engine::Vector3 target = start_ + travel * along_;
    if (auto* body = GetComponent<engine::Rigidbody>())
        body->MovePosition(target);
    else
        transform().SetPosition(target);
}

} // namespace kits::fps
