/*
 * Hands the scene's build settings to NavSystem, which takes the first registered component when
 * it rebuilds the mesh.
 */
#include "engine/nav/NavMeshSettings.h"

#include "engine/nav/NavSystem.h"
#include "engine/serialize/Fields.h"

namespace engine {

CONVOY_REGISTER(NavMeshSettings)

NavBuildSettings NavMeshSettings::ToBuildSettings() const {
    // Values are copied unchecked; NavSystem::Rebuild asks the result for a problem before using
    // it.
    NavBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.maxClimb = maxClimb;
    s.maxSlope = maxSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.tileSize = tileSize;
    return s;
}

void NavMeshSettings::Reflect(TypeBuilder<NavMeshSettings>& t) {
    t.Field("agentRadius", &NavMeshSettings::agentRadius);
    t.Field("agentHeight", &NavMeshSettings::agentHeight);
    t.Field("maxClimb", &NavMeshSettings::maxClimb);
    t.Field("maxSlope", &NavMeshSettings::maxSlope);
    t.Field("cellSize", &NavMeshSettings::cellSize);
    t.Field("cellHeight", &NavMeshSettings::cellHeight);
    t.Field("tileSize", &NavMeshSettings::tileSize);
}

// Registering marks the mesh dirty, so the new settings take effect at the next bake.
void NavMeshSettings::OnEnable() { NavSystem::Get().Register(this); }

void NavMeshSettings::OnDisable() {
    // Find avoids creating a NavSystem just to leave it.
    if (NavSystem* s = NavSystem::Find()) s->Unregister(this);
}

} // namespace engine
