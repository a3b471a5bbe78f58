/*
 * Floats a rigid body by pushing it up at a point that shifts slowly along the body's z axis.
 * Update moves that point and adds a push along the water's up direction; FixedUpdate reads the
 * point and applies the damped uplift there. Both do without the force when OnEnable found no
 * Rigidbody.
 */
#include "game/world/props/TankFloater.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serialize/Fields.h"

namespace game {

CONVOY_REGISTER(TankFloater)

void TankFloater::Reflect(engine::TypeBuilder<TankFloater>& t) {
    t.Field("waterLevel", &TankFloater::waterLevel);
    t.Field("floatHeight", &TankFloater::floatHeight);
    t.Field("buoyancyCentreOffset", &TankFloater::buoyancyCentreOffset);
    t.Field("bounceDamp", &TankFloater::bounceDamp);
    t.Field("minBuoyancyCentreOffset", &TankFloater::minBuoyancyCentreOffset);
    t.Field("maxBuoyancyCentreOffset", &TankFloater::maxBuoyancyCentreOffset);
    t.Field("direction", &TankFloater::direction);
    t.Field("floatingSpeed", &TankFloater::floatingSpeed);
    t.Field("Water", &TankFloater::Water);
}

float TankFloater::ForceFactor(float pointHeight, float level, float height) {
    // A band of no depth would divide by zero: then the uplift is all or nothing at the water line.
    if (height <= 0) return pointHeight < level ? 1.0f : 0.0f;
    // With the level at 0 and a height of 2, a point at 2 gives 0, at 1 gives 0.5, at 0 gives 1
    // and at -2 gives 2: the uplift has no upper limit.
    return 1.0f - (pointHeight - level) / height;
}

void TankFloater::OnEnable() {
    _rigidbody = GetComponent<engine::Rigidbody>();
    if (!_rigidbody) engine::Log::Warning("TankFloater on '", gameObject().Path(), "': no Rigidbody, nothing floats");
}

void TankFloater::Update() {
    // The offset runs back and forth between the two limits by a fixed step per frame, turning at
    // each. Started strictly between them with direction 0, it stays where it is.
    float& z = buoyancyCentreOffset.z;
    if (z >= maxBuoyancyCentreOffset) {
        direction = -1;
        z -= RockStep;
    } else if (z <= minBuoyancyCentreOffset) {
        direction = 1;
        z += RockStep;
    } else {
        z += direction * RockStep;
    }
    if (_rigidbody && Water) _rigidbody->AddForce(Water->transform().up() * floatingSpeed);
}

void TankFloater::FixedUpdate() {
    if (!_rigidbody) return;
    const engine::Vector3 actionPoint =
        _rigidbody->position() + transform().TransformDirection(buoyancyCentreOffset);
    float factor = ForceFactor(actionPoint.y, waterLevel, floatHeight);
    // Tested before damping, so a body above the band is left to gravity alone.
    if (factor <= 0) return;
    // Rising weakens the uplift and sinking strengthens it. A factor of 0.5 at 2 m/s upward with
    // bounceDamp 0.5 becomes -0.5, which pushes down.
    factor -= _rigidbody->velocity().y * bounceDamp;
    _rigidbody->AddForceAtPosition(engine::Physics::gravity() * -factor, actionPoint);
}

} // namespace game
