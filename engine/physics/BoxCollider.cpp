/*
 * Halves the full edge lengths in `size_` for the physics world, and asks for a shape rebuild each
 * time the size is set.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/serialize/Fields.h"

namespace engine {

CONVOY_REGISTER(BoxCollider)

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) { t.Field("size", &BoxCollider::size_); }

void BoxCollider::SetSize(Vector3 value) {
    size_ = value;
    ShapeChanged();
}

ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.halfExtents = size_ * 0.5f;
    return s;
}

} // namespace engine
