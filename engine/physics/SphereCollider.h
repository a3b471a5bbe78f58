#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A sphere around `center`. Under a non-uniform scale it grows with the largest axis.
class SphereCollider : public Collider {
    CONVOY_COMPONENT(SphereCollider, Collider)
public:
    float radius() const { return radius_; }
    void SetRadius(float value);
    ColliderShape Shape() const override;

    static void Reflect(TypeBuilder<SphereCollider>& t);

private:
    float radius_ = 0.5f;
};

} // namespace engine
