#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A box of `size` around `center`, in the object's own space.
class BoxCollider : public Collider {
    CONVOY_COMPONENT(BoxCollider, Collider)
public:
    Vector3 size() const { return size_; }
    void SetSize(Vector3 value);
    ColliderShape Shape() const override;

    static void Reflect(TypeBuilder<BoxCollider>& t);

private:
    Vector3 size_ = Vector3::One();
};

} // namespace engine
