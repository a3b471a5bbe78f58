/*
 * Describes a capsule by radius, end-to-end height and axis; each setter that stores a value ends
 * in ShapeChanged so that a live shape gets rebuilt.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serialize/Fields.h"

namespace engine {

CONVOY_REGISTER(CapsuleCollider)

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.Field("radius", &CapsuleCollider::radius_);
    t.Field("height", &CapsuleCollider::height_);
    t.Field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::SetRadius(float value) {
    radius_ = value;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float value) {
    if (value == height_) return;
    height_ = value;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::Error("CapsuleCollider on '", gameObject().Path(), "': direction ", axis, " is not 0, 1 or 2");
        return;
    }
    direction_ = axis;
    ShapeChanged();
}

ColliderShape CapsuleCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius_;
    s.height = height_;
    // The reflected field can carry a value that never went through SetDirection, so an axis
    // outside 0 to 2 becomes Y here: 7 gives 1.
    s.direction = direction_ < 0 || direction_ > 2 ? Y : direction_;
    return s;
}

} // namespace engine
