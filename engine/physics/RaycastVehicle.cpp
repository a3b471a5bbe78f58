/*
 * Keeps a wheeled vehicle's settings and driver inputs in a state object that is registered with
 * the physics world, and passes them on to a Bullet raycast vehicle while one exists. The setters
 * store each value first and then forward it, so inputs given before the Bullet vehicle is built
 * are kept. Readers of wheel poses and contacts ask the Bullet vehicle, and without one they fall
 * back to a resting pose or zero. Speed comes from the chassis body alone.
 */
#include "engine/physics/RaycastVehicle.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletWorld.h"

#include <cassert>

namespace engine {

using namespace detail;

// The world is handed a raw pointer to the state this object owns, so the destructor has to take
// it out again before the state is freed.
RaycastVehicle::RaycastVehicle(Rigidbody& chassis) : state_(std::make_unique<VehicleState>()) {
    state_->chassis = &chassis;
    PhysicsWorld::Get().impl().AddVehicle(state_.get());
}

RaycastVehicle::~RaycastVehicle() {
    if (state_->world) state_->world->RemoveVehicle(state_.get());
}

int RaycastVehicle::AddWheel(const WheelSettings& settings) {
    VehicleState& v = *state_;
    // The four arrays grow together, so one wheel index fits them all; a new wheel starts with
    // zero steering, force and brake.
    v.wheels.push_back(settings);
    v.steering.push_back(0);
    v.engine.push_back(0);
    v.brake.push_back(0);
    // Built again with the new wheel at the next step.
    if (v.world) v.world->DestroyVehicle(v);
    return static_cast<int>(v.wheels.size()) - 1;
}

int RaycastVehicle::wheelCount() const { return static_cast<int>(state_->wheels.size()); }

const RaycastVehicle::WheelSettings& RaycastVehicle::wheelSettings(int wheel) const {
    assert(wheel >= 0 && wheel < wheelCount());
    return state_->wheels[size_t(wheel)];
}

void RaycastVehicle::SetSteering(int wheel, float radians) {
    assert(wheel >= 0 && wheel < wheelCount());
    state_->steering[size_t(wheel)] = radians;
    if (state_->vehicle) state_->vehicle->setSteeringValue(radians, wheel);
}

float RaycastVehicle::steering(int wheel) const {
    assert(wheel >= 0 && wheel < wheelCount());
    return state_->steering[size_t(wheel)];
}

void RaycastVehicle::SetEngineForce(int wheel, float newtons) {
    assert(wheel >= 0 && wheel < wheelCount());
    state_->engine[size_t(wheel)] = newtons;
    if (state_->vehicle) state_->vehicle->applyEngineForce(newtons, wheel);
}

void RaycastVehicle::SetBrake(int wheel, float newtons) {
    assert(wheel >= 0 && wheel < wheelCount());
    state_->brake[size_t(wheel)] = newtons;
    // The raycast vehicle takes braking as an impulse per step.
    if (state_->vehicle) state_->vehicle->setBrake(newtons * state_->lastDt, wheel);
}

RaycastVehicle::WheelState RaycastVehicle::wheel(int index) const {
    assert(index >= 0 && index < wheelCount());
    WheelState s;
    const VehicleState& v = *state_;
    // With no Bullet vehicle the wheel hangs at rest length: a mount at y 0.5 pointing down with
    // length 0.3 puts the centre at y 0.2 in chassis space. It counts as not grounded.
    if (!v.vehicle) {
        Rigidbody* rb = v.chassis.get();
        if (rb) {
            const WheelSettings& w = v.wheels[size_t(index)];
            s.position =
                rb->transform().TransformPoint(w.connectionPoint + w.direction * w.suspensionRestLength);
            s.rotation = rb->transform().rotation();
        }
        s.suspensionLength = v.wheels[size_t(index)].suspensionRestLength;
        return s;
    }
    btWheelInfo& w = v.vehicle->getWheelInfo(index);
    // Recomputing the pose clears the contact flags; keep what the last step found.
    const btWheelInfo::RaycastInfo found = w.m_raycastInfo;
    v.vehicle->updateWheelTransform(index, false);
    // Written back through the reference into Bullet's own wheel, because wheelsOnGround reads the
    // same contact flag.
    w.m_raycastInfo = found;
    const btTransform& t = v.vehicle->getWheelInfo(index).m_worldTransform;
    s.position = FromBt(t.getOrigin());
    s.rotation = FromBt(t.getRotation());
    s.grounded = w.m_raycastInfo.m_isInContact;
    s.contactPoint = FromBt(w.m_raycastInfo.m_contactPointWS);
    s.contactNormal = FromBt(w.m_raycastInfo.m_contactNormalWS);
    s.suspensionLength = w.m_raycastInfo.m_suspensionLength;
    s.rotationAngle = w.m_rotation;
    s.skid = w.m_skidInfo;
    return s;
}

// The factor turns m/s into km/h: 10 m/s forward gives 36, and pure sideways sliding gives 0.
float RaycastVehicle::speedKmh() const {
    const VehicleState& v = *state_;
    Rigidbody* rb = v.chassis.get();
    if (!rb) return 0;
    // Along the heading: the springs' bounce is no speed.
    return Vector3::Dot(rb->velocity(), rb->rotation() * Vector3::Forward()) * 3.6f;
}

int RaycastVehicle::wheelsOnGround() const {
    if (!state_->vehicle) return 0;
    int n = 0;
    for (int i = 0; i < state_->vehicle->getNumWheels(); ++i)
        if (state_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact) ++n;
    return n;
}

Rigidbody* RaycastVehicle::chassis() const { return state_->chassis.get(); }

} // namespace engine
