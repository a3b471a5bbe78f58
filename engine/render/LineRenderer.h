#pragma once

#include "engine/render/Renderer.h"

#include <vector>

namespace engine {

// A strip through `positions`, always turned to face the camera (tracers, ropes, laser sights). The
// width and colour run from the start values to the end values along the line.
class LineRenderer : public Renderer {
    CONVOY_COMPONENT(LineRenderer, Renderer)
public:
    std::vector<Vector3> positions;
    bool useWorldSpace = true; // false: positions are in the object's space
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor = Color::White(), endColor = Color::White();

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositions(std::vector<Vector3> p) { positions = std::move(p); }
    void SetPosition(int index, Vector3 p);
    void SetWidth(float start, float end) { startWidth = start, endWidth = end; }
    void SetColors(Color start, Color end) { startColor = start, endColor = end; }

    Bounds bounds() const override;
    void Collect(RenderCollector& out) override;

    static void Reflect(TypeBuilder<LineRenderer>& t);
};

} // namespace engine
