#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A capsule around `center` along one of the object's axes; `height` is from end to end, caps
// included, and never less than the diameter.
class CapsuleCollider : public Collider {
    CONVOY_COMPONENT(CapsuleCollider, Collider)
public:
    enum Direction { X = 0, Y = 1, Z = 2 };

    float radius() const { return radius_; }
    void SetRadius(float value);
    float height() const { return height_; }
    void SetHeight(float value);
    int direction() const { return direction_; }
    void SetDirection(int axis);
    ColliderShape Shape() const override;

    static void Reflect(TypeBuilder<CapsuleCollider>& t);

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = Y;
};

} // namespace engine
