#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace engine {

class Camera;
class Material;
class Mesh;

// What one frame draws, built by the RenderSystem on the CPU and handed to a backend. Pointers are
// valid for the frame only.

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
enum class LightType { Spot, Directional, Point };
// The sun's shadow map: none, a small one with a soft edge, or a sharper one filtered wider.
enum class ShadowQuality { Off, Low, High };

struct InstanceData {
    Matrix4x4 model;
    Color tint = Color::White();
};

struct DynamicVertex {
    Vector3 position;
    Vector2 uv;
    Color color = Color::White();
};

// One draw: `count` instances of a mesh's submesh starting at `first` in the view's instances, or
// (mesh null) `count` indices of the view's dynamic geometry starting at `first`.
struct DrawBatch {
    const Mesh* mesh = nullptr;
    int submesh = 0;
    const Material* material = nullptr;
    uint32_t first = 0, count = 0;
    float distance = 0; // from the camera, for back-to-front order
};

struct LightData {
    LightType type = LightType::Directional;
    Vector3 position;
    Vector3 direction{0, 0, 1};   // where the light shines
    Color color = Color::White(); // as authored (on-screen values)
    float intensity = 1;          // multiplies the colour in linear light
    float range = 10;
    float spotAngle = 30; // full cone, degrees
    bool shadows = true;  // the first directional light's casts shadows when this is on
};

struct SkyGradient {
    Color top{0.32f, 0.52f, 0.85f, 1};
    Color horizon{0.72f, 0.82f, 0.92f, 1};
    Color bottom{0.42f, 0.40f, 0.38f, 1};
};

struct FogSettings {
    bool enabled = false;
    Color color{0.7f, 0.75f, 0.8f, 1};
    float start = 50, end = 300;
};

struct RenderView {
    const Camera* camera = nullptr;
    Matrix4x4 view, projection, viewProjection;
    Vector3 position, right, up, forward;
    Rect pixelRect; // bottom-left origin, in pixels of the target
    CameraClearFlags clear = CameraClearFlags::Skybox;
    Color background = Color::Black();
    SkyGradient sky;
    FogSettings fog;
    Color ambient{0.4f, 0.4f, 0.4f, 1};
    float exposure = 1;        // scales the light before the tone curve
    float shadowDistance = 60; // metres from the camera that the sun's shadows cover
    std::vector<LightData> lights; // directional lights first, at most kMaxLights

    std::vector<InstanceData> instances;
    std::vector<DynamicVertex> dynamicVertices;
    std::vector<uint32_t> dynamicIndices;
    std::vector<DrawBatch> opaque;      // grouped by mesh and material, instanced
    std::vector<DrawBatch> decals;      // on surfaces: after opaque geometry, pulled towards the camera
    std::vector<DrawBatch> transparent; // back to front
    // Debug overlays (DebugDraw): world-space lines, two vertices each, drawn over everything else.
    std::vector<DynamicVertex> lines;

    static constexpr size_t kMaxLights = 8;
};

struct FrameStats {
    int views = 0;
    int renderersConsidered = 0;
    int drawCalls = 0;
    int instances = 0;
    int triangles = 0;
    int particles = 0;
    int quads2D = 0;
    int debugLines = 0; // segments
};

struct RenderFrame {
    int width = 0, height = 0;
    std::vector<RenderView> views;
    ShadowQuality shadows = ShadowQuality::High;
    FrameStats stats;
};

} // namespace engine
