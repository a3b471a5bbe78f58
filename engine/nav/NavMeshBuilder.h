#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// What the walkable mesh is built for: the agent it must fit and the resolution of the voxel grid.
struct NavBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;  // highest step an agent walks up
    float maxSlope = 45.0f; // degrees
    float cellSize = 0.25f; // voxel width
    float cellHeight = 0.2f;
    int tileSize = 64; // cells along each side of a tile

    // An empty string when the settings can build a mesh, else why not (names the field).
    std::string Problem() const;
};

// World-space triangles of the static scene. Walkable triangles carry an area (0..15) and become
// floor where their slope allows; the others only block.
struct NavGeometry {
    static constexpr uint8_t NotWalkable = 0xff;
    static constexpr int MaxArea = 15;

    std::vector<Vector3> vertices;
    std::vector<int> indices;   // three per triangle
    std::vector<uint8_t> areas; // one per triangle: an area or NotWalkable

    int TriangleCount() const { return static_cast<int>(areas.size()); }
    void AddTriangle(Vector3 a, Vector3 b, Vector3 c, uint8_t area);
    // A box of `size` around `center` in the space of `toWorld`.
    void AddBox(const Matrix4x4& toWorld, Vector3 center, Vector3 size, uint8_t area);
};

// The built mesh as tile layers, ready for the runtime and for the cache file.
struct NavMeshData {
    Vector3 origin;
    float cellSize = 0, cellHeight = 0;
    int tileSize = 0, tilesX = 0, tilesZ = 0;
    float agentRadius = 0, agentHeight = 0, maxClimb = 0;
    std::vector<std::vector<uint8_t>> layers;
};

// Identifies the input: equal geometry and settings give the same value on every run.
uint64_t HashNavInput(const NavGeometry& geometry, const NavBuildSettings& settings);

// Voxelises the geometry into tile layers. Returns false with a reason for bad settings, empty
// geometry or a world too large for the settings.
bool BuildNavMeshData(const NavGeometry& geometry, const NavBuildSettings& settings, NavMeshData& out,
                      std::string& error);

} // namespace engine
