/*
 * Registers enabled cameras with the render system and converts points between world, viewport and
 * screen. World to screen goes through the view and projection matrices and then pixelRect; the
 * way back undoes pixelRect and rebuilds the point from the field of view or orthographic size,
 * without inverting a matrix. Each result is worked out afresh from the fields, the transform and
 * the current screen size, so there is nothing to refresh after a change.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Draw2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/serialize/Fields.h"

#include <algorithm>

namespace engine {

CONVOY_REGISTER(Camera)

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("orthographic", &Camera::orthographic);
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.Field("clearFlags", &Camera::clearFlags);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("depth", &Camera::depth);
    t.Field("cullingMask", &Camera::cullingMask);
    // The viewport rectangle, [x, y, width, height] in 0..1.
    FieldInfo rect;
    rect.name = "rect";
    // Stored as four numbers through the Vector4 codec. When the read fails, the camera keeps the
    // rectangle it had.
    rect.read = [](Component& c, const Json& j, ReadContext& ctx) {
        Vector4 v;
        if (FieldCodec<Vector4>::Read(j, v, ctx)) static_cast<Camera&>(c).rect = Rect(v.x, v.y, v.z, v.w);
    };
    rect.write = [](const Component& c) {
        const Rect& r = static_cast<const Camera&>(c).rect;
        return FieldCodec<Vector4>::Write({r.x, r.y, r.width, r.height});
    };
    t.Info().fields.push_back(std::move(rect));
}

void Camera::OnEnable() { RenderSystem::Get().Add(this); }
void Camera::OnDisable() {
    // Find may return null, and then there is no list to leave.
    if (RenderSystem* s = RenderSystem::Find()) s->Remove(this);
}

Camera* Camera::main() {
    RenderSystem* s = RenderSystem::Find();
    if (!s) return nullptr;
    auto all = s->cameras();
    for (Camera* c : all)
        if (c->CompareTag("MainCamera")) return c;
    return all.empty() ? nullptr : all.front();
}

std::vector<Camera*> Camera::allCameras() {
    RenderSystem* s = RenderSystem::Find();
    return s ? s->cameras() : std::vector<Camera*>{};
}

// Clamps the rectangle's edges rather than its size, so the part off the screen is cut away. On a
// 1280x720 screen, x 0.5 with width 0.75 ends at 1, not 1.25, and gives 640 pixels from 640.
Rect Camera::pixelRect() const {
    Vector2 screen = Draw2D::ScreenSize();
    float x0 = Mathf::Clamp01(rect.x), y0 = Mathf::Clamp01(rect.y);
    float x1 = Mathf::Clamp01(rect.x + rect.width), y1 = Mathf::Clamp01(rect.y + rect.height);
    return {x0 * screen.x, y0 * screen.y, std::max(0.0f, x1 - x0) * screen.x,
            std::max(0.0f, y1 - y0) * screen.y};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
    Rect r = pixelRect();
    // A collapsed window or viewport still gets a usable projection.
    return r.height > 0.5f && r.width > 0.5f ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // Built with unit scale, so scaling the camera's object does not distort the view.
    return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::One()).Inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    // Keeps near above 0 and far beyond near, since equal planes would make the projection divide
    // by zero.
    float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        float h = std::max(orthographicSize, 1e-4f), w = h * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, n, f);
    }
    return Matrix4x4::Perspective(Mathf::Clamp(fieldOfView, 1e-2f, 179.0f), aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 v = worldToCameraMatrix().MultiplyPoint(world);
    Vector4 clip = projectionMatrix() * Vector4(v.x, v.y, v.z, 1.0f);
    float w = clip.w;
    // A point level with the camera has w near 0; a tiny w of the same sign avoids the division by
    // zero. The returned z is the view-space distance, not the projected depth.
    if (std::fabs(w) < 1e-6f) w = w < 0 ? -1e-6f : 1e-6f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToScreenPoint(Vector3 p) const {
    Rect r = pixelRect();
    return {r.x + p.x * r.width, r.y + p.y * r.height, p.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 p) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (p.x - r.x) / r.width : 0.0f, r.height > 0 ? (p.y - r.y) / r.height : 0.0f, p.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 p) const {
    float nx = p.x * 2 - 1, ny = p.y * 2 - 1;
    Vector3 local;
    if (orthographic) {
        float h = orthographicSize;
        local = {nx * h * aspect(), ny * h, p.z};
    } else {
        // Half the view's height at distance 1. With 60 degrees and p.z = 10, the top edge (ny =
        // 1) lies 10 * tan 30, about 5.77, above the axis.
        float t = std::tan(Mathf::Clamp(fieldOfView, 1e-2f, 179.0f) * Mathf::Deg2Rad * 0.5f);
        local = {nx * p.z * t * aspect(), ny * p.z * t, p.z};
    }
    return transform().position() + transform().rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    // Both kinds of ray start on the near plane. Orthographic rays run parallel; perspective rays
    // point away from the camera's position.
    Vector3 origin = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    if (orthographic) return Ray(origin, transform().forward());
    return Ray(origin, origin - transform().position());
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

} // namespace engine
