/*
 * Places a flat quad on a surface and hands it to the render collector. QuadMatrix supplies both
 * the drawn pose and the corners for bounds, so culling and drawing agree. Place sets only the
 * transform; size, offset and colour are applied later.
 */
#include "engine/render/Decal.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderCollector.h"
#include "engine/serialize/Fields.h"

namespace engine {

CONVOY_REGISTER(Decal)

void Decal::Reflect(TypeBuilder<Decal>& t) {
    t.Field("size", &Decal::size);
    t.Field("color", &Decal::color);
    t.Field("offset", &Decal::offset);
}

void Decal::Place(Vector3 point, Vector3 normal, float spinDegrees) {
    Vector3 n = normal.Normalized();
    // A zero normal has no direction, so the decal faces up.
    if (n == Vector3::Zero()) n = Vector3::Up();
    // Any up that is not along the normal keeps LookRotation well defined.
    Vector3 up = std::fabs(n.y) > 0.99f ? Vector3::Forward() : Vector3::Up();
    // The spin is multiplied on the right, so it turns about the decal's own forward axis, which
    // is the normal.
    Quaternion q = Quaternion::LookRotation(n, up) * Quaternion::AngleAxis(spinDegrees, Vector3::Forward());
    transform().SetPositionAndRotation(point, q);
}

Matrix4x4 Decal::QuadMatrix() const {
    // The quad primitive faces -z; turned half round it faces out along forward.
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    return Matrix4x4::TRS(t.position() + t.forward() * offset,
                          t.rotation() * Quaternion::AngleAxis(180, Vector3::Up()),
                          {size.x * s.x, size.y * s.y, 1});
}

Bounds Decal::bounds() const {
    Matrix4x4 m = QuadMatrix();
    Bounds b{m.MultiplyPoint({-0.5f, -0.5f, 0}), {}};
    for (Vector3 c : {Vector3{0.5f, -0.5f, 0}, Vector3{-0.5f, 0.5f, 0}, Vector3{0.5f, 0.5f, 0}})
        b.Encapsulate(m.MultiplyPoint(c));
    return b;
}

void Decal::Collect(RenderCollector& out) {
    // A fully faded decal costs no draw and no visibility test.
    if (color.a <= 0.0f || !out.IsVisible(bounds())) return;
    // Made once, on first use, and shared by the decals that have no material of their own.
    static const std::shared_ptr<Material> fallback = [] {
        auto m = Material::Make(Color(0.1f, 0.1f, 0.1f, 0.8f), BlendMode::Transparent);
        m->name = "Default-Decal";
        return m;
    }();
    out.AddMesh(*Primitives::Get(PrimitiveType::Quad), 0, MaterialFor(0, *fallback), QuadMatrix(), color,
                true);
}

} // namespace engine
