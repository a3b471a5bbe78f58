#pragma once

#include "engine/core/Component.h"
#include "engine/nav/NavMeshBuilder.h"

namespace engine {

// How the scene's nav mesh is built: the agent it is shaped for and the voxel size. One per scene;
// without one the defaults below apply.
class NavMeshSettings : public Component {
    CONVOY_COMPONENT(NavMeshSettings, Component)
public:
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;
    float cellSize = 0.25f;
    float cellHeight = 0.2f;
    int tileSize = 64;

    NavBuildSettings ToBuildSettings() const;

    static void Reflect(TypeBuilder<NavMeshSettings>& t);
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
