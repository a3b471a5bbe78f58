/*
 * Holds a sphere's radius and describes it as a ColliderShape on request.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/serialize/Fields.h"

namespace engine {

CONVOY_REGISTER(SphereCollider)

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) { t.Field("radius", &SphereCollider::radius_); }

void SphereCollider::SetRadius(float value) {
    radius_ = value;
    // Must follow the assignment, so that a shape rebuilt from here on reads the new radius.
    ShapeChanged();
}

ColliderShape SphereCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.radius = radius_;
    return s;
}

} // namespace engine
