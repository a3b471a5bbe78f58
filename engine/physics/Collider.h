#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicMaterial.h"

#include <memory>
#include <vector>

namespace engine {

class Rigidbody;
namespace detail {
struct ColliderState;
struct WorldImpl;
} // namespace detail

// The geometry a collider hands to the physics world, in the collider's own space before scaling.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vector3 halfExtents;                            // box
    float radius = 0;                               // sphere, capsule
    float height = 0;                               // capsule, end to end
    int direction = 1;                              // capsule axis: 0 = x, 1 = y, 2 = z
    bool convex = false;                            // mesh
    const std::vector<Vector3>* vertices = nullptr; // mesh
    const std::vector<int>* triangles = nullptr;    // mesh, three indices per triangle
};

// A shape in the physics world. It belongs to the rigid body on its own object or on the nearest
// parent; without one it is static. Triggers report overlaps instead of colliding.
class Collider : public Behaviour {
    CONVOY_COMPONENT(Collider, Behaviour)
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    // Offset of the shape in the object's own space.
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 value);
    // Null means the default surface (friction 0.6, no bounce).
    const std::shared_ptr<PhysicMaterial>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<PhysicMaterial> value);

    // The body this collider moves with, if any.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape; empty (centre at the object, no size) while not in the world.
    Bounds bounds() const;
    // The shape as the physics world builds it.
    virtual ColliderShape Shape() const = 0;

    static void Reflect(TypeBuilder<Collider>& t);

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Subclasses call this when their geometry changes; the world rebuilds the shape before it next
    // steps or answers a query.
    void ShapeChanged();

private:
    friend struct detail::WorldImpl;

    bool isTrigger_ = false;
    Vector3 center_;
    std::shared_ptr<PhysicMaterial> material_;
    detail::ColliderState* state_ = nullptr;
};

} // namespace engine
