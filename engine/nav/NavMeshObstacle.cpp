#include "engine/nav/NavMeshObstacle.h"

#include "engine/core/GameObject.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/detail/NavWorld.h"
#include "engine/serialize/Fields.h"

#include <DetourCommon.h>
#include <cmath>

namespace engine {

CONVOY_REGISTER(NavMeshObstacle)

void NavMeshObstacle::Reflect(TypeBuilder<NavMeshObstacle>& t) {
    t.Field("shape", &NavMeshObstacle::shape);
    t.Field("center", &NavMeshObstacle::center);
    t.Field("size", &NavMeshObstacle::size);
    t.Field("radius", &NavMeshObstacle::radius);
    t.Field("height", &NavMeshObstacle::height);
    t.Field("carving", &NavMeshObstacle::carving);
    t.Field("carvingMoveThreshold", &NavMeshObstacle::carvingMoveThreshold);
}

// Find is used so that destruction never creates a NavSystem. After OnDisable this second
// Unregister does nothing, as the obstacle is no longer listed.
NavMeshObstacle::~NavMeshObstacle() {
    if (NavSystem* s = NavSystem::Find()) s->Unregister(this);
}

void NavMeshObstacle::OnEnable() {
    // Without this reset, the distance covered while disabled would count as one frame's movement
    // and give a huge velocity.
    hasLastPosition_ = false;
    velocity_ = {};
    NavSystem::Get().Register(this);
}

void NavMeshObstacle::OnDisable() {
    if (NavSystem* s = NavSystem::Find()) s->Unregister(this);
}

// Reduces the object to an upright shape: only yaw is kept, so pitch and roll do not tilt it. A
// box of size (2, 1, 4) at scale 1 gets half extents (1, 0.5, 2), height 1 and an enclosing radius
// of about 2.24.
NavMeshObstacle::Footprint NavMeshObstacle::Measure() const {
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    s = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    Vector3 mid = t.TransformPoint(center);
    Footprint f;
    f.yaw = t.eulerAngles().y;
    if (shape == NavMeshObstacleShape::Box) {
        f.halfExtents = Vector3::Scale(size, s) * 0.5f;
        f.halfExtents = {std::fabs(f.halfExtents.x), std::fabs(f.halfExtents.y), std::fabs(f.halfExtents.z)};
        f.radius = std::sqrt(f.halfExtents.x * f.halfExtents.x + f.halfExtents.z * f.halfExtents.z);
        f.height = f.halfExtents.y * 2.0f;
    } else {
        // The cylinder stays round under uneven scale by taking the wider side: radius 0.5 at
        // scale (1, 1, 3) becomes 1.5.
        f.radius = std::fabs(radius) * std::max(s.x, s.z);
        f.height = std::fabs(height) * s.y;
        f.halfExtents = {f.radius, f.height * 0.5f, f.radius};
    }
    f.bottom = mid - Vector3::Up() * (f.height * 0.5f);
    return f;
}

// With `worldGone` the references are only forgotten, since they mean nothing to a later world.
// Either way the next Sync starts from scratch.
void NavMeshObstacle::Release(NavSystem& system, bool worldGone) {
    detail::NavWorld* w = worldGone ? nullptr : system.world();
    if (carved_ && w) w->Remove(carveRef_);
    carved_ = false;
    carveRef_ = 0;
    if (crowdIndex_ >= 0 && w && w->crowd()) w->crowd()->removeAgent(crowdIndex_);
    crowdIndex_ = -1;
}

// Needs an existing world; Animate returns early without one.
void NavMeshObstacle::Sync(NavSystem& system, float dt) {
    detail::NavWorld* w = system.world();
    Footprint f = Measure();
    // The first Sync has no earlier position and a zero dt cannot be divided by, so in both cases
    // the previous velocity stands.
    if (hasLastPosition_ && dt > 0) velocity_ = (f.bottom - lastPosition_) / dt;
    lastPosition_ = f.bottom;
    hasLastPosition_ = true;

    if (carving) {
        // Carving may be switched on while the obstacle is still in the crowd; it must not be both
        // hole and member.
        if (crowdIndex_ >= 0) {
            w->crowd()->removeAgent(crowdIndex_);
            crowdIndex_ = -1;
        }
        // Compared with the last accepted cut, not the last frame, so slow drift adds up: at 0.04
        // per frame and a threshold of 0.1, the third frame re-cuts. DeltaAngle keeps a turn from
        // 359 to 1 degree at 2, not 358.
        bool changed = !carved_ || Vector3::Distance(f.bottom, carvedAt_.bottom) > carvingMoveThreshold ||
                       std::fabs(Mathf::DeltaAngle(f.yaw, carvedAt_.yaw)) > 1.0f ||
                       (f.halfExtents - carvedAt_.halfExtents).Magnitude() > 0.01f;
        if (!changed) return;
        if (carved_) w->Remove(carveRef_);
        carved_ = false;
        // The hole is widened by the agent radius the mesh was built for, as the mesh's own edges are,
        // and reaches an agent's height below the obstacle: agents cannot walk under what hangs lower.
        float grow = w->agentRadius(), below = w->agentHeight();
        // With half height 1, bottom at y 0 and agent height 2, the box is centred at y 0 with
        // half height 2 and spans -2 to 2. The cylinder covers the same span from its bottom.
        if (shape == NavMeshObstacleShape::Box)
            carveRef_ =
                w->AddBox(f.bottom + Vector3::Up() * (f.halfExtents.y - below * 0.5f),
                          {f.halfExtents.x + grow, f.halfExtents.y + below * 0.5f, f.halfExtents.z + grow},
                          f.yaw * Mathf::Deg2Rad);
        else
            carveRef_ = w->AddCylinder(f.bottom - Vector3::Up() * below, f.radius + grow, f.height + below);
        // A full request queue refuses the obstacle for now; it is tried again next frame.
        if (carveRef_) {
            carved_ = true;
            carvedAt_ = f;
        }
        return;
    }

    if (carved_) {
        w->Remove(carveRef_);
        carved_ = false;
        carveRef_ = 0;
    }
    // Avoided by steering: a member of the crowd that stands where the obstacle is.
    Vector3 onMesh;
    dtPolyRef ref = w->Nearest(f.bottom, {f.radius + 1.0f, f.height + 1.0f, f.radius + 1.0f},
                               detail::NavWorld::Filter(-1), onMesh);
    if (!ref) return;
    if (crowdIndex_ < 0) {
        // Must come before addAgent, because it may replace the crowd; that is why the crowd is
        // fetched from the world again below.
        if (!system.ReserveCrowd(f.radius)) return;
        // Zeroed parameters leave speed and acceleration at 0, so the member does not steer by
        // itself.
        dtCrowdAgentParams p{};
        p.radius = std::max(f.radius, 0.01f);
        p.height = std::max(f.height, 0.01f);
        p.collisionQueryRange = p.radius;
        p.pathOptimizationRange = p.radius;
        crowdIndex_ = w->crowd()->addAgent(detail::V(onMesh), &p);
        if (crowdIndex_ < 0) return;
    } else {
        dtCrowdAgentParams p = w->crowd()->getAgent(crowdIndex_)->params;
        p.radius = std::max(f.radius, 0.01f);
        p.height = std::max(f.height, 0.01f);
        w->crowd()->updateAgentParameters(crowdIndex_, &p);
    }
    dtCrowdAgent* ag = w->crowd()->getEditableAgent(crowdIndex_);
    // The corridor and the position must name the same spot, or the crowd would move the member
    // from a stale polygon.
    ag->corridor.reset(ref, detail::V(onMesh));
    dtVcopy(ag->npos, detail::V(onMesh));
    // Neighbours predict a member's path from its velocities, so they see the obstacle's real
    // motion.
    for (float* v : {ag->vel, ag->dvel, ag->nvel})
        dtVcopy(v, detail::V(velocity_));
    proxyPosition_ = onMesh;
}

void NavMeshObstacle::AfterStep(NavSystem& system) {
    // The crowd pushes its members apart; an obstacle stays where its object is.
    if (crowdIndex_ < 0 || !system.world()) return;
    dtCrowdAgent* ag = system.world()->crowd()->getEditableAgent(crowdIndex_);
    dtVcopy(ag->npos, detail::V(proxyPosition_));
}

} // namespace engine
