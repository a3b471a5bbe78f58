/*
 * Generates the built-in meshes in code and hands them out by type or name. The box, plane and
 * quad lay out their corners directly, while the sphere, capsule and cylinder describe a profile
 * of rings that Revolve turns around y, with Cap closing the cylinder's flat ends. They all append
 * through Builder and wind their front faces clockwise in a left-handed frame. Create returns a
 * fresh, named mesh with its bounds computed; Get serves shared copies from a table indexed by the
 * enum value.
 */
#include "engine/render/Primitives.h"

#include <array>

namespace engine {
namespace {

// Appends to a mesh it only refers to, so the mesh must outlive it. Vertex returns the new
// vertex's index, which Triangle and Quad take.
struct Builder {
    Mesh& m;
    uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv) {
        m.vertices.push_back({p, n, uv, Color::White()});
        return static_cast<uint32_t>(m.vertices.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
    // A quad a-b-c-d in clockwise order seen from its front.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        // Splits along the a-c diagonal; both halves keep the quad's winding.
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
};

// Each face has four vertices of its own, 24 in all, because a corner shared by three faces could
// not carry three flat normals and three sets of texture coordinates.
void BuildBox(Mesh& m) {
    Builder b{m};
    // Each face: its normal and two axes spanning it, chosen so that (u, v, n) is left-handed and the
    // corners run clockwise seen from outside.
    struct Face {
        Vector3 n, u, v;
    };
    const std::array<Face, 6> faces{{{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
                                     {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                                     {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                     {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                     {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
                                     {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}}};
    for (const Face& f : faces) {
        // The face centre lies half a unit out along the normal; for the -z face the first corner
        // becomes (-0.5, -0.5, -0.5).
        Vector3 c = f.n * 0.5f;
        uint32_t v0 = b.Vertex(c - f.u * 0.5f - f.v * 0.5f, f.n, {0, 0});
        uint32_t v1 = b.Vertex(c - f.u * 0.5f + f.v * 0.5f, f.n, {0, 1});
        uint32_t v2 = b.Vertex(c + f.u * 0.5f + f.v * 0.5f, f.n, {1, 1});
        uint32_t v3 = b.Vertex(c + f.u * 0.5f - f.v * 0.5f, f.n, {1, 0});
        b.Quad(v0, v1, v2, v3);
    }
}

// A surface of revolution around y: rings from bottom to top, each (y, radius, normal y, normal r).
struct Ring {
    // v is the vertical texture coordinate, the same all around the ring.
    float y, r, ny, nr, v;
};

// Joins each ring to the next with a band of quads, so the rings must be in order from bottom to
// top. segments must be above zero, as it is a divisor.
void Revolve(Mesh& m, const std::vector<Ring>& rings, int segments) {
    Builder b{m};
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (const Ring& ring : rings)
        for (int s = 0; s <= segments; ++s) {
            // s runs up to segments inclusive: the last vertex repeats the first one's position
            // but has u = 1 instead of 0. Without it the last quad would squeeze the whole texture
            // backwards into one segment.
            float a = Mathf::PI * 2.0f * static_cast<float>(s) / static_cast<float>(segments);
            float cx = std::cos(a), sz = std::sin(a);
            Vector3 n{ring.nr * cx, ring.ny, ring.nr * sz};
            b.Vertex({ring.r * cx, ring.y, ring.r * sz}, n.Normalized(),
                     {static_cast<float>(s) / static_cast<float>(segments), ring.v});
        }
    uint32_t stride = static_cast<uint32_t>(segments + 1);
    // Comparing r + 1 avoids size() - 1, which would wrap around for an empty list.
    for (uint32_t r = 0; r + 1 < rings.size(); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // hi is the same angle one ring up. With 24 segments the stride is 25, so ring 1,
            // segment 3 joins base + 28 to base + 53.
            uint32_t lo = base + r * stride + s, hi = lo + stride;
            // Angle grows from +x towards +z, which is clockwise seen from outside in a left-handed frame.
            if (rings[r].r > 0.0f || rings[r + 1].r > 0.0f) b.Quad(lo, hi, hi + 1, lo + 1);
        }
    // Drop the degenerate triangles at the poles.
    std::vector<uint32_t> kept;
    kept.reserve(m.indices.size());
    // At a pole all of a ring's vertices share one point, so one triangle of each quad there has
    // no area. The squared cross product is four times the squared area, and values up to 1e-12
    // count as none. The pass covers the mesh's whole index list, not just this call's part.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vector3 pa = m.vertices[m.indices[i]].position, pb = m.vertices[m.indices[i + 1]].position,
                pc = m.vertices[m.indices[i + 2]].position;
        if (Vector3::Cross(pb - pa, pc - pa).SqrMagnitude() > 1e-12f)
            kept.insert(kept.end(), {m.indices[i], m.indices[i + 1], m.indices[i + 2]});
    }
    m.indices = std::move(kept);
}

// Uses its own vertices rather than the wall's ring, so the rim keeps a hard edge between the
// vertical and the outward normals.
void Cap(Mesh& m, float y, float radius, bool top, int segments) {
    Builder b{m};
    Vector3 n = top ? Vector3::Up() : Vector3::Down();
    uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        float a = Mathf::PI * 2.0f * static_cast<float>(s) / static_cast<float>(segments);
        float cx = std::cos(a), sz = std::sin(a);
        // Maps the rim to the circle inscribed in the texture: the point at +x gets (1, 0.5).
        b.Vertex({radius * cx, y, radius * sz}, n, {0.5f + 0.5f * cx, 0.5f + 0.5f * sz});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        // Growing angles run counterclockwise seen from above, so the top fan is reversed; from
        // below the same order is already clockwise.
        if (top)
            b.Triangle(centre, first + s + 1, first + s);
        else
            b.Triangle(centre, first + s, first + s + 1);
    }
}

// Samples an arc of latitudes in radians, -pi/2 being the bottom pole and 0 the equator, and
// returns steps + 1 rings with v running from v0 to v1. steps must be above zero.
std::vector<Ring> SphereRings(float radius, float centreY, float fromLat, float toLat, int steps, float v0,
                              float v1) {
    std::vector<Ring> rings;
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        float lat = fromLat + (toLat - fromLat) * t;
        float ny = std::sin(lat), nr = std::cos(lat);
        // The cosine of a float pi/2 is not exactly zero. Snapping it makes the pole's vertices
        // coincide, so Revolve can drop the empty triangles.
        if (std::fabs(nr) < 1e-6f) nr = 0.0f;
        rings.push_back({centreY + radius * ny, radius * nr, ny, nr, v0 + (v1 - v0) * t});
    }
    return rings;
}

void BuildSphere(Mesh& m) {
    // Gives 17 rings of 25 vertices, 425 in all.
    Revolve(m, SphereRings(0.5f, 0.0f, -Mathf::PI / 2, Mathf::PI / 2, 16, 0, 1), 24);
}

void BuildCapsule(Mesh& m) {
    // Two half spheres centred at y = -0.5 and 0.5, reaching -1 and 1. The lower one ends and the
    // upper one starts with a full-width ring, so Revolve's band between them forms the straight
    // wall, which takes v from 0.25 to 0.75.
    auto rings = SphereRings(0.5f, -0.5f, -Mathf::PI / 2, 0.0f, 8, 0.0f, 0.25f);
    auto upper = SphereRings(0.5f, 0.5f, 0.0f, Mathf::PI / 2, 8, 0.75f, 1.0f);
    rings.insert(rings.end(), upper.begin(), upper.end());
    Revolve(m, rings, 24);
}

void BuildCylinder(Mesh& m) {
    // Two rings with purely outward normals make the wall.
    Revolve(m, {{-1, 0.5f, 0, 1, 0}, {1, 0.5f, 0, 1, 1}}, 24);
    Cap(m, 1.0f, 0.5f, true, 24);
    Cap(m, -1.0f, 0.5f, false, 24);
}

void BuildPlane(Mesh& m) {
    Builder b{m};
    const int n = 10;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            float u = static_cast<float>(x) / n, v = static_cast<float>(z) / n;
            b.Vertex({-5.0f + 10.0f * u, 0, -5.0f + 10.0f * v}, Vector3::Up(), {u, v});
        }
    for (uint32_t z = 0; z < n; ++z)
        for (uint32_t x = 0; x < n; ++x) {
            // A row holds 11 vertices, so a + n + 1 is the next one along z. The cell at x = 2, z
            // = 1 has a = 13 and the corners 13, 24, 25, 14.
            uint32_t a = z * (n + 1) + x;
            // Seen from above (+y) with z pointing away, +z then +x is clockwise.
            b.Quad(a, a + n + 1, a + n + 2, a + 1);
        }
}

void BuildQuad(Mesh& m) {
    Builder b{m};
    Vector3 n{0, 0, -1};
    uint32_t v0 = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
    uint32_t v1 = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
    uint32_t v2 = b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
    uint32_t v3 = b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
    b.Quad(v0, v1, v2, v3);
}

} // namespace

std::shared_ptr<Mesh> Primitives::Create(PrimitiveType type) {
    auto m = std::make_shared<Mesh>();
    switch (type) {
    case PrimitiveType::Box:
        BuildBox(*m);
        break;
    case PrimitiveType::Sphere:
        BuildSphere(*m);
        break;
    case PrimitiveType::Capsule:
        BuildCapsule(*m);
        break;
    case PrimitiveType::Cylinder:
        BuildCylinder(*m);
        break;
    case PrimitiveType::Plane:
        BuildPlane(*m);
        break;
    case PrimitiveType::Quad:
        BuildQuad(*m);
        break;
    }
    m->name = Name(type);
    m->path = std::string("primitive:") + Name(type);
    // Has to follow the build, since the bounds come from the finished vertices.
    m->RecalculateBounds();
    return m;
}

// A local static is initialised once, with other callers waiting meanwhile. The mesh is shared, so
// a change to it would show up for every user.
std::shared_ptr<Mesh> Primitives::Get(PrimitiveType type) {
    // Built together once (a few thousand vertices), so any thread may ask.
    static const std::array<std::shared_ptr<Mesh>, 6> cache = [] {
        std::array<std::shared_ptr<Mesh>, 6> all;
        // Relies on the enumerators running from 0 to 5 without gaps; a new type needs a larger
        // array here as well as its cases in Create and Name.
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = Create(static_cast<PrimitiveType>(i));
        return all;
    }();
    return cache[static_cast<size_t>(type)];
}

// Compares against Name, so both directions use the same spelling, and case matters. "cube" is
// accepted as a second word for the box, but Name still returns "box".
std::optional<PrimitiveType> Primitives::Parse(std::string_view name) {
    for (PrimitiveType t : {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule,
                            PrimitiveType::Cylinder, PrimitiveType::Plane, PrimitiveType::Quad})
        if (name == Name(t)) return t;
    if (name == "cube") return PrimitiveType::Box;
    return std::nullopt;
}

const char* Primitives::Name(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Box:
        return "box";
    case PrimitiveType::Sphere:
        return "sphere";
    case PrimitiveType::Capsule:
        return "capsule";
    case PrimitiveType::Cylinder:
        return "cylinder";
    case PrimitiveType::Plane:
        return "plane";
    case PrimitiveType::Quad:
        return "quad";
    }
    // Reached only by a value outside the enumerators.
    return "box";
}

} // namespace engine
