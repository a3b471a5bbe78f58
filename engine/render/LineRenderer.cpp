/*
 * Draws a line through a list of points as a flat ribbon turned towards the camera. Collect
 * rebuilds the ribbon on each call from world-space points, with width and colour blended by
 * distance along the line.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderCollector.h"
#include "engine/serialize/Fields.h"

namespace engine {

CONVOY_REGISTER(LineRenderer)

void LineRenderer::Reflect(TypeBuilder<LineRenderer>& t) {
    t.Field("positions", &LineRenderer::positions);
    t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.Field("startWidth", &LineRenderer::startWidth);
    t.Field("endWidth", &LineRenderer::endWidth);
    t.Field("startColor", &LineRenderer::startColor);
    t.Field("endColor", &LineRenderer::endColor);
}

void LineRenderer::SetPosition(int index, Vector3 p) {
    // Out of range is a caller's slip; it is ignored rather than growing the line.
    if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = p;
}

namespace {
std::vector<Vector3> WorldPoints(const LineRenderer& line) {
    if (line.useWorldSpace) return line.positions;
    Matrix4x4 m = line.transform().localToWorldMatrix();
    std::vector<Vector3> out;
    out.reserve(line.positions.size());
    for (Vector3 p : line.positions)
        out.push_back(m.MultiplyPoint(p));
    return out;
}
} // namespace

// Grown by half the larger width on every axis, since the ribbon may turn any way to face the
// camera. With no points it is an empty box at the object.
Bounds LineRenderer::bounds() const {
    auto pts = WorldPoints(*this);
    if (pts.empty()) return {transform().position(), {}};
    Bounds b{pts[0], {}};
    for (Vector3 p : pts)
        b.Encapsulate(p);
    float w = std::max(startWidth, endWidth) * 0.5f;
    b.extents += Vector3(w, w, w);
    return b;
}

void LineRenderer::Collect(RenderCollector& out) {
    if (positions.size() < 2) return;
    auto pts = WorldPoints(*this);
    Bounds b{pts[0], {}};
    for (Vector3 p : pts)
        b.Encapsulate(p);
    float w = std::max(startWidth, endWidth) * 0.5f;
    b.extents += Vector3(w, w, w);
    if (!out.IsVisible(b)) return;

    // Running length up to each point, so blending follows distance rather than point number.
    std::vector<float> along(pts.size(), 0.0f);
    for (size_t i = 1; i < pts.size(); ++i)
        along[i] = along[i - 1] + Vector3::Distance(pts[i], pts[i - 1]);
    // If all points coincide, dividing by 1 instead of 0 keeps `t` at 0.
    float total = along.back() > 0 ? along.back() : 1.0f;

    // Made once and shared by all lines without a material of their own.
    static const std::shared_ptr<Material> plain = [] {
        auto m = Material::Make(Color::White(), BlendMode::Transparent);
        m->name = "Default-Line";
        m->unlit = true;
        return m;
    }();
    const Material& material = MaterialFor(0, *plain);
    const Vector3 eye = out.view().position;
    size_t n = pts.size();
    // Two vertices per point and six indices per segment: 3 points need 6 and 12.
    auto span = out.AddDynamic(material, n * 2, (n - 1) * 6, Vector3::Distance(b.center, eye));
    for (size_t i = 0; i < n; ++i) {
        // Inner points use the direction between both neighbours, so adjoining segments share
        // their vertices and leave no gap; end points use their only neighbour.
        Vector3 tangent = (pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0]).Normalized();
        Vector3 side = Vector3::Cross(tangent, eye - pts[i]).Normalized();
        // Looking straight down the line: any side will do.
        if (side == Vector3::Zero()) side = out.view().right;
        float t = along[i] / total;
        float half = 0.5f * Mathf::LerpUnclamped(startWidth, endWidth, t);
        Color c = Color::Lerp(startColor, endColor, t);
        span.vertices[i * 2] = {pts[i] - side * half, {t, 0}, c};
        span.vertices[i * 2 + 1] = {pts[i] + side * half, {t, 1}, c};
    }
    for (uint32_t i = 0; i + 1 < n; ++i) {
        uint32_t* idx = span.indices + i * 6;
        uint32_t a = i * 2;
        // The first segment gives triangles 0, 1, 3 and 0, 3, 2.
        idx[0] = a, idx[1] = a + 1, idx[2] = a + 3, idx[3] = a, idx[4] = a + 3, idx[5] = a + 2;
    }
}

} // namespace engine
