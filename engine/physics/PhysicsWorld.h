#pragma once

#include "engine/core/Engine.h"

#include <memory>

namespace engine {

class Collider;
class DebugLines;
class Rigidbody;
namespace detail {
struct WorldImpl;
}

// The physics of the running engine: one Bullet world for the loaded scenes. It joins the engine the
// first time a body, collider or query needs it. Each fixed step it brings moved transforms in,
// applies forces, steps, writes dynamic bodies' poses back and delivers trigger and collision events.
class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The current engine's world, added on first use.
    static PhysicsWorld& Get();
    // Null when the current engine has none yet (or there is no engine).
    static PhysicsWorld* Find();

    void PhysicsStep(float dt) override;
    void Animate() override;
    void EndFrame() override;

    // Bodies and colliders in the world (tests and benchmarks).
    int bodyCount() const;
    int colliderCount() const;
    // Joints whose Bullet constraint is in the world.
    int constraintCount() const;
    // Trigger and collision pairs currently touching that some component listens to.
    int touchingPairCount() const;

    detail::WorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<detail::WorldImpl> impl_;
};

} // namespace engine
