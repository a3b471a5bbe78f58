#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One point where two colliders touch, seen from the receiving side: the normal points away from the
// other collider, towards this one.
struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0; // negative while the two overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a collision event tells its receiver about the other party. The pointers are valid for the
// duration of the call.
struct Collision {
    std::vector<ContactPoint> contacts; // empty on exit
    // This side's velocity minus the other side's, before the step resolved the contact.
    Vector3 relativeVelocity;
    Collider* collider = nullptr;     // the other collider
    Rigidbody* rigidbody = nullptr;   // its body, if any
    GameObject* gameObject = nullptr; // the body's object if there is a body, else the collider's
    Transform* transform = nullptr;
};

} // namespace engine
