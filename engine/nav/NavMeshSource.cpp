/*
 * Feeds an object's shapes into the nav mesh input as world-space boxes and triangles, each tagged
 * with one area code. NavSystem::Rebuild calls AppendGeometry on registered sources, which checks
 * the component's own box and triangle list and then passes the same code on to
 * AppendColliderGeometry. Bad parts are dropped one by one while the rest is still used, except
 * that a bad area on a walkable source drops the whole source.
 */
#include "engine/nav/NavMeshSource.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/serialize/Fields.h"

namespace engine {

CONVOY_REGISTER(NavMeshSource)

void NavMeshSource::Reflect(TypeBuilder<NavMeshSource>& t) {
    t.Field("walkable", &NavMeshSource::walkable);
    t.Field("area", &NavMeshSource::area);
    t.Field("center", &NavMeshSource::center);
    t.Field("size", &NavMeshSource::size);
    t.Field("vertices", &NavMeshSource::vertices);
    t.Field("triangles", &NavMeshSource::triangles);
    t.Field("useColliders", &NavMeshSource::useColliders);
}

// Marks the mesh dirty but reads no geometry yet; that happens at the next bake, so fields may
// still be filled in until then.
void NavMeshSource::OnEnable() { NavSystem::Get().Register(this); }

void NavMeshSource::OnDisable() {
    if (NavSystem* s = NavSystem::Find()) s->Unregister(this);
}

void NavMeshSource::AppendGeometry(NavGeometry& out) const {
    // A blocker keeps this code whatever `area` says, so the range check applies to walkable
    // sources only.
    uint8_t code = NavGeometry::NotWalkable;
    if (walkable) {
        if (area < 0 || area > NavGeometry::MaxArea) {
            Log::Error("NavMeshSource on '", gameObject().Path(), "': area must be from 0 to ",
                       NavGeometry::MaxArea, " (got ", area, "); its geometry is left out");
            return;
        }
        code = static_cast<uint8_t>(area);
    }
    Matrix4x4 toWorld = transform().localToWorldMatrix();
    bool any = false;
    // A box needs three positive sides. A zero side quietly means no box, as with (1, 0, 1), while
    // a negative one is reported.
    if (size.x > 0 && size.y > 0 && size.z > 0) {
        out.AddBox(toWorld, center, size, code);
        any = true;
    } else if (size.x < 0 || size.y < 0 || size.z < 0) {
        Log::Error("NavMeshSource on '", gameObject().Path(),
                   "': size has a negative side; the box is left out");
    }
    if (!triangles.empty()) {
        // With 8 indices the remainder is 2: the loop below reads the triangles at 0 and 3 and
        // stops at 6, because 6 + 2 is not below 8.
        if (triangles.size() % 3 != 0)
            Log::Error("NavMeshSource on '", gameObject().Path(), "': ", triangles.size(),
                       " triangle indices is not a multiple of 3; the last ", triangles.size() % 3,
                       " are ignored");
        int skipped = 0;
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            int i[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
            bool ok = true;
            // The sign is tested first, since a negative index cast to size_t would become a huge
            // number. With 4 vertices, 3 is the last valid index.
            for (int k : i)
                ok &= k >= 0 && static_cast<size_t>(k) < vertices.size();
            if (!ok) {
                ++skipped;
                continue;
            }
            out.AddTriangle(toWorld.MultiplyPoint(vertices[static_cast<size_t>(i[0])]),
                            toWorld.MultiplyPoint(vertices[static_cast<size_t>(i[1])]),
                            toWorld.MultiplyPoint(vertices[static_cast<size_t>(i[2])]), code);
            any = true;
        }
        // Reported once with a total, so a badly broken list does not flood the log.
        if (skipped)
            Log::Error("NavMeshSource on '", gameObject().Path(), "': ", skipped,
                       " triangles point past the ", vertices.size(), " vertices and are left out");
    }
    // The call sits inside the condition on purpose: it adds the collider geometry and also tells
    // whether there was any collider to use.
    if (useColliders && AppendColliderGeometry(gameObject(), code, out) > 0) any = true;
    if (!any) Log::Warning("NavMeshSource on '", gameObject().Path(), "' has no geometry");
}

// Works on any object, with or without a NavMeshSource, and takes `area` as a ready code without
// checking its range.
int AppendColliderGeometry(const GameObject& object, uint8_t area, NavGeometry& out) {
    Matrix4x4 toWorld = object.transform().localToWorldMatrix();
    int used = 0;
    for (const BoxCollider* box : object.GetComponents<BoxCollider>()) {
        // Triggers do not stop anything physically, so they neither carry nor block agents here.
        if (!box->enabled() || box->isTrigger()) continue;
        out.AddBox(toWorld, box->center(), box->size(), area);
        ++used;
    }
    for (const MeshCollider* mesh : object.GetComponents<MeshCollider>()) {
        if (!mesh->enabled() || mesh->isTrigger()) continue;
        const auto& v = mesh->vertices();
        const auto& t = mesh->triangles();
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            // Negative indices must be ruled out before the casts below. Unlike the source's own
            // list, bad collider triangles are skipped without a message.
            if (t[i] < 0 || t[i + 1] < 0 || t[i + 2] < 0) continue;
            size_t a = static_cast<size_t>(t[i]), b = static_cast<size_t>(t[i + 1]),
                   c = static_cast<size_t>(t[i + 2]);
            if (a >= v.size() || b >= v.size() || c >= v.size()) continue;
            // The collider's centre is an offset in object space, so it is added before the matrix
            // applies the object's scale and rotation.
            out.AddTriangle(toWorld.MultiplyPoint(v[a] + mesh->center()),
                            toWorld.MultiplyPoint(v[b] + mesh->center()),
                            toWorld.MultiplyPoint(v[c] + mesh->center()), area);
        }
        // Counts the collider itself, even when it contributed no triangle.
        ++used;
    }
    return used;
}

} // namespace engine
