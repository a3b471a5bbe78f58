#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

class NavSystem;

enum class NavMeshObstacleShape { Cylinder, Box };

// Something agents go around. A carving obstacle cuts its footprint out of the nav mesh (paths
// plan around it; re-cut when it moves further than carvingMoveThreshold). A non-carving one is
// only avoided by steering, like another agent that never moves by itself; a box is avoided as the
// circle around its footprint.
class NavMeshObstacle : public Behaviour {
    CONVOY_COMPONENT(NavMeshObstacle, Behaviour)
public:
    NavMeshObstacleShape shape = NavMeshObstacleShape::Box;
    Vector3 center;                // in the object's own space
    Vector3 size = Vector3::One(); // box, in the object's own space
    float radius = 0.5f;           // cylinder
    float height = 2.0f;           // cylinder
    bool carving = false;
    float carvingMoveThreshold = 0.1f;

    // How fast the obstacle moved over the last frame.
    Vector3 velocity() const { return velocity_; }

    ~NavMeshObstacle() override;
    static void Reflect(TypeBuilder<NavMeshObstacle>& t);
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavSystem;
    struct Footprint {
        Vector3 bottom;      // bottom centre, world
        Vector3 halfExtents; // box, world
        float radius = 0;    // cylinder, or the circle around a box
        float height = 0;
        float yaw = 0; // degrees
    };
    Footprint Measure() const;
    void Sync(NavSystem& system, float dt);
    // Lets go of the carve and the crowd slot; `worldGone` when the mesh they were in is gone.
    void Release(NavSystem& system, bool worldGone = false);
    void AfterStep(NavSystem& system);

    uint32_t carveRef_ = 0;
    int crowdIndex_ = -1;
    bool carved_ = false;
    Footprint carvedAt_;
    Vector3 proxyPosition_;
    Vector3 lastPosition_;
    bool hasLastPosition_ = false;
    Vector3 velocity_;
};

} // namespace engine
