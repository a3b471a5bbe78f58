#pragma once

#include "engine/core/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// One hit of a physics query.
struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; // the collider's attached body, if any
    Transform* transform = nullptr; // the body's transform if there is a body, else the collider's
    int triangleIndex = -1;         // for mesh colliders

    GameObject* gameObject() const;
};

} // namespace engine
