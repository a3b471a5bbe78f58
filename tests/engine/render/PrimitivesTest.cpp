/*
 * Checks the built-in meshes against a table of counts and sizes, then the rules a renderer relies
 * on: unit normals, valid indices and front faces that agree with the normals. Each table row runs
 * through both parameterised tests on a mesh fresh from Primitives::Create(), while the single
 * tests use the shared one from Primitives::Get(). The rest covers loading meshes by content name,
 * recalculated normals, and how copies and assignments treat a mesh's id and version.
 */
#include "engine/render/Primitives.h"

#include "engine/core/Engine.h"
#include "engine/serialize/ReadContext.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct PrimitiveCase {
    PrimitiveType type;
    int vertices, triangles;
    // Half sizes from the centre, as the mesh's bounds give them, so a box of side 1 has 0.5 on
    // each axis.
    Vector3 extents;
    bool closed; // every normal points away from the centre
};

// The box has 24 vertices rather than 8 because its six faces have four each, with their own
// normals. The plane is a grid of 11 * 11 = 121 points around 10 * 10 cells of two triangles,
// hence 200.
const PrimitiveCase kPrimitives[] = {
    {PrimitiveType::Box, 24, 12, {0.5f, 0.5f, 0.5f}, true},
    {PrimitiveType::Sphere, 425, 720, {0.5f, 0.5f, 0.5f}, true},
    {PrimitiveType::Capsule, 450, 768, {0.5f, 1.0f, 0.5f}, true},
    {PrimitiveType::Cylinder, 102, 96, {0.5f, 1.0f, 0.5f}, true},
    {PrimitiveType::Plane, 121, 200, {5.0f, 0.0f, 5.0f}, false},
    {PrimitiveType::Quad, 4, 2, {0.5f, 0.5f, 0.0f}, false},
};

class PrimitiveShape : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveShape, CountsBoundsAndNormals) {
    const PrimitiveCase& c = GetParam();
    auto mesh = Primitives::Create(c.type);
    SCOPED_TRACE(Primitives::Name(c.type));
    EXPECT_EQ(mesh->vertexCount(), c.vertices);
    EXPECT_EQ(mesh->triangleCount(), c.triangles);
    EXPECT_EQ(mesh->indices.size() % 3, 0u);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(mesh->bounds().center[axis], 0.0f, 1e-5f);
        EXPECT_NEAR(mesh->bounds().extents[axis], c.extents[axis], 1e-5f);
    }
    for (const MeshVertex& v : mesh->vertices) {
        ASSERT_NEAR(v.normal.Magnitude(), 1.0f, 1e-4f);
        // Works because the shapes are centred on the origin, so a position is also the direction
        // outwards. On the flat shapes that product is zero, so they are left out.
        if (c.closed) {
            EXPECT_GT(Vector3::Dot(v.normal, v.position), 0.0f) << "normals point out";
        }
        EXPECT_GE(v.uv.x, 0.0f);
        EXPECT_LE(v.uv.x, 1.0f);
    }
}

TEST_P(PrimitiveShape, FrontFacesMatchTheNormals) {
    // A front face turns clockwise seen from outside: cross(b - a, c - a) points the way the
    // normals do. Get this wrong and back-face culling hides the mesh.
    auto mesh = Primitives::Create(GetParam().type);
    const auto& v = mesh->vertices;
    for (size_t i = 0; i < mesh->indices.size(); i += 3) {
        uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
        // An ASSERT, since the lines below index the vertices with these values.
        ASSERT_LT(std::max({a, b, c}), v.size());
        Vector3 face = Vector3::Cross(v[b].position - v[a].position, v[c].position - v[a].position);
        ASSERT_GT(face.SqrMagnitude(), 0.0f) << "degenerate triangle " << i / 3;
        // Only the sign counts, so neither the cross product nor the sum of the normals is
        // normalised.
        EXPECT_GT(Vector3::Dot(face, v[a].normal + v[b].normal + v[c].normal), 0.0f) << "triangle " << i / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(All, PrimitiveShape, ::testing::ValuesIn(kPrimitives),
                         [](const auto& info) { return std::string(Primitives::Name(info.param.type)); });

TEST(Primitives, QuadFacesMinusZAndPlaneFacesUp) {
    EXPECT_EQ(Primitives::Get(PrimitiveType::Quad)->vertices[0].normal, Vector3(0, 0, -1));
    EXPECT_EQ(Primitives::Get(PrimitiveType::Plane)->vertices[0].normal, Vector3::Up());
}

TEST(Primitives, ContentNamesLoadTheSharedMesh) {
    Engine engine;
    std::vector<std::string> errors;
    ReadContext ctx("scene.json", &errors);
    // Compares pointers: loading by name must give the shared mesh itself, not an equal one.
    EXPECT_EQ(Mesh::Load("primitive:sphere", ctx), Primitives::Get(PrimitiveType::Sphere));
    EXPECT_EQ(Mesh::Load("primitive:cube", ctx), Primitives::Get(PrimitiveType::Box));
    EXPECT_TRUE(errors.empty());

    EXPECT_EQ(Mesh::Load("primitive:cone", ctx), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("primitive:cone"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("scene.json"), std::string::npos) << errors[0];
}

TEST(Mesh, RecalculatedNormalsAndOutOfRangeSubmesh) {
    Mesh m;
    // Wound so that cross(b - a, c - a) = cross((0, 1, 0), (1, 0, 0)) = (0, 0, -1), the normal
    // expected below.
    m.vertices = {{{0, 0, 0}, {}, {}}, {{0, 1, 0}, {}, {}}, {{1, 0, 0}, {}, {}}};
    m.indices = {0, 1, 2, 0, 7, 2}; // the second triangle names a vertex that is not there
    m.RecalculateNormals();
    for (const auto& v : m.vertices)
        EXPECT_EQ(v.normal, Vector3(0, 0, -1));
    EXPECT_EQ(m.GetSubMesh(0).indexCount, 6u);
    // Asking for a submesh past the end gives an empty range rather than a failure.
    EXPECT_EQ(m.GetSubMesh(3).indexCount, 0u);
    EXPECT_EQ(m.bounds().extents, Vector3(0.5f, 0.5f, 0)) << "MarkChanged refreshes the bounds";
}

// Backends keep a mesh's buffers by its id: a copy that kept the id would draw the original's shape.
TEST(Mesh, ACopyIsANewMeshToTheBackends) {
    auto box = Primitives::Get(PrimitiveType::Box);
    Mesh copy = *box;
    EXPECT_NE(copy.id(), box->id());
    EXPECT_EQ(copy.vertexCount(), box->vertexCount());
    EXPECT_EQ(copy.bounds().extents, box->bounds().extents);

    Mesh other;
    // Taken before the assignment, which replaces the contents but must keep this mesh's own id.
    const uint64_t id = other.id(), version = other.version();
    other = *box;
    EXPECT_EQ(other.id(), id);
    EXPECT_GT(other.version(), version) << "what a backend holds under the old contents is stale";
}

} // namespace
