// Still draws that share a material in a cell are merged into one mesh once the cell settles: the
// view must draw the same geometry as before, in fewer draws, and go back to drawing them one by
// one the moment one of them changes.

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Decal.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class MergedScenery : public ::testing::Test {
protected:
    void SetUp() override {
        Draw2D::SetScreenSize({640, 480});
        camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->transform().SetPosition({0, 0, -10});
    }

    // Builds a still object around the given mesh and material. Renderers given the same material
    // pointer are candidates for one merged mesh; the layer keeps them apart.
    MeshRenderer* Add(std::shared_ptr<Mesh> mesh, Vector3 at, std::shared_ptr<Material> material,
                      int layer = 0) {
        GameObject* o = GameObject::Create("Thing");
        o->transform().SetPosition(at);
        o->SetLayer(layer);
        o->AddComponent<MeshFilter>()->sharedMesh = std::move(mesh);
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(std::move(material));
        return r;
    }
    MeshRenderer* Add(PrimitiveType type, Vector3 at, std::shared_ptr<Material> material, int layer = 0) {
        return Add(Primitives::Get(type), at, std::move(material), layer);
    }
    // Frames enough for still renderers to be filed and their cells merged.
    void Settle() {
        // The first 12 frames are for filing the renderers, as the first test checks with
        // filedCount(); the settle frames on top let their cells come to rest and merge.
        for (int i = 0; i < 12 + RenderGrid::kSettleFrames; ++i)
            RenderSystem::Get().RenderNow();
    }
    const RenderView& Render() {
        RenderSystem::Get().RenderNow();
        // The fixture has a single camera, so view 0 is its view. The reference is into the last
        // frame: take what you need from it before rendering again.
        return RenderSystem::Get().lastFrame().views.at(0);
    }
    // Looks at opaque draws only; transparent ones are kept in a separate list. The batches are
    // copied, so the result can be held over the next frame.
    static std::vector<DrawBatch> DrawsOf(const RenderView& v, const Material* m) {
        std::vector<DrawBatch> out;
        for (const DrawBatch& b : v.opaque)
            if (b.material == m) out.push_back(b);
        return out;
    }
    // Counts the triangles of the latest frame, so call it after Render(). Comparing it before and
    // after merging shows that nothing was lost or drawn twice.
    static int Triangles() { return RenderSystem::Get().stats().triangles; }
    // A mesh of its own with a primitive's triangles.
    static std::shared_ptr<Mesh> CopyOf(PrimitiveType type) {
        const Mesh& src = *Primitives::Get(type);
        auto mesh = std::make_shared<Mesh>();
        mesh->vertices = src.vertices;
        mesh->indices = src.indices;
        // Vertices and indices were written directly, so the mesh has to be told that its contents
        // changed.
        mesh->MarkChanged();
        return mesh;
    }

    Engine engine;
    Camera* camera = nullptr;
    std::shared_ptr<Material> red = Material::Make(Color::Red());
    std::shared_ptr<Material> blue = Material::Make(Color::Blue());
};

TEST_F(MergedScenery, DifferentMeshesOfAMaterialInACellBecomeOneDrawOfTheSameTriangles) {
    Add(PrimitiveType::Box, {2, 0, 5}, red);
    Add(PrimitiveType::Sphere, {4, 0, 5}, red);
    Add(PrimitiveType::Cylinder, {6, 0, 5}, red);
    for (int i = 0; i < 3; ++i)
        Add(PrimitiveType::Box, {2.0f + 2.0f * static_cast<float>(i), 3, 5},
            blue); // one mesh: instanced already
    MeshRenderer* wide = Add(PrimitiveType::Box, {4, -3, 5}, red);
    wide->transform().SetLocalScale({40, 1, 1}); // reaches past its cell: kept out of the merged box
    // Long enough for all 7 renderers to be filed but too short for the cell to merge. The 4 red
    // ones then make 3 draws, because the two boxes share a mesh and are instanced together.
    for (int i = 0; i < 12; ++i)
        RenderSystem::Get().RenderNow();
    ASSERT_EQ(RenderSystem::Get().filedCount(), 7u);
    EXPECT_EQ(DrawsOf(Render(), red.get()).size(), 3u);
    const int before = Triangles();

    Settle();
    const RenderView& v = Render();
    // Only the red group is merged. The three blue boxes are one instanced draw already, so
    // merging would save nothing.
    EXPECT_EQ(RenderSystem::Get().mergedMeshCount(), 1u);
    auto reds = DrawsOf(v, red.get());
    ASSERT_EQ(reds.size(), 2u) << "the box, sphere and cylinder merged; the wide box on its own";
    auto blues = DrawsOf(v, blue.get());
    ASSERT_EQ(blues.size(), 1u);
    EXPECT_EQ(blues[0].count, 3u);
    EXPECT_EQ(Triangles(), before);
}

TEST_F(MergedScenery, ARendererThatMovesLeavesAndTheCellDrawsOneByOneUntilItSettlesAgain) {
    Add(PrimitiveType::Box, {2, 0, 5}, red);
    MeshRenderer* ball = Add(PrimitiveType::Sphere, {4, 0, 5}, red);
    Add(PrimitiveType::Cylinder, {6, 0, 5}, red);
    Add(PrimitiveType::Box, {2, 3, 5}, blue);
    Add(PrimitiveType::Sphere, {4, 3, 5}, blue);
    Settle();
    ASSERT_EQ(RenderSystem::Get().mergedMeshCount(), 2u);
    ASSERT_EQ(DrawsOf(Render(), red.get()).size(), 1u);
    const int triangles = Triangles();

    // A move inside the same cell: the change alone must undo the merge, even though the
    // renderer's neighbours stay the same.
    ball->transform().SetPosition({4, 1, 5});
    const RenderView& moved = Render();
    auto reds = DrawsOf(moved, red.get());
    ASSERT_EQ(reds.size(), 3u) << "each drawn on its own again";
    bool ballDrawn = false;
    for (const DrawBatch& b : reds) {
        EXPECT_EQ(b.count, 1u);
        // A batch's instances lie in the view's shared list from first onwards. Elements 12 to 14
        // of the matrix hold the translation, which is where the object stands.
        const Matrix4x4& w = moved.instances.at(b.first).model;
        if (b.mesh == Primitives::Get(PrimitiveType::Sphere).get())
            ballDrawn = Vector3(w.m[12], w.m[13], w.m[14]) == Vector3(4, 1, 5);
    }
    EXPECT_TRUE(ballDrawn) << "where it stands now";
    EXPECT_EQ(DrawsOf(moved, blue.get()).size(), 1u) << "another material's merged mesh stays";
    EXPECT_EQ(Triangles(), triangles);

    // The ball is left where it is, so the cell comes to rest again and red is merged anew with
    // the new position.
    Settle();
    EXPECT_EQ(DrawsOf(Render(), red.get()).size(), 1u);
    EXPECT_EQ(RenderSystem::Get().mergedMeshCount(), 2u);
    EXPECT_EQ(Triangles(), triangles);
}

TEST_F(MergedScenery, AMeshEditedInPlaceLeavesTheMergedMesh) {
    // The shared primitive must not be edited: other users of the box would change with it. Hence
    // a private copy.
    auto own = CopyOf(PrimitiveType::Box);
    Add(own, {2, 0, 5}, red);
    Add(PrimitiveType::Sphere, {4, 0, 5}, red);
    Settle();
    ASSERT_EQ(DrawsOf(Render(), red.get()).size(), 1u);
    for (MeshVertex& v : own->vertices)
        v.position = v.position * 2.0f;
    // Writing to the vertices goes unnoticed by itself; this call is what announces the edit.
    own->MarkChanged();
    // One frame is given for the change to be picked up; the draws are checked on the next.
    Render();
    auto reds = DrawsOf(Render(), red.get());
    ASSERT_EQ(reds.size(), 2u);
    // The order of the two draws is left open, so either may be the edited mesh.
    EXPECT_TRUE(reds[0].mesh == own.get() || reds[1].mesh == own.get());
}

TEST_F(MergedScenery, LayersMergeApartAndCullingMasksStillChooseThem) {
    Add(PrimitiveType::Box, {2, 0, 5}, red);
    Add(PrimitiveType::Sphere, {4, 0, 5}, red);
    // Same cell and same material as the pair above, but on layer 5: one merged mesh for both
    // layers could not be hidden by a camera that sees only one of them.
    Add(PrimitiveType::Cylinder, {2, 3, 5}, red, 5);
    Add(PrimitiveType::Capsule, {4, 3, 5}, red, 5);
    Settle();
    EXPECT_EQ(RenderSystem::Get().mergedMeshCount(), 2u);
    EXPECT_EQ(DrawsOf(Render(), red.get()).size(), 2u);
    const int all = Triangles();

    // Everything except layer 5. The merged mesh of layer 0 remains, with the box and the sphere
    // in it.
    camera->cullingMask = LayerMask(~(1u << 5));
    EXPECT_EQ(DrawsOf(Render(), red.get()).size(), 1u);
    const int box = Primitives::Get(PrimitiveType::Box)->triangleCount();
    const int sphere = Primitives::Get(PrimitiveType::Sphere)->triangleCount();
    EXPECT_EQ(Triangles(), box + sphere);
    camera->cullingMask = LayerMask(1u << 5);
    EXPECT_EQ(DrawsOf(Render(), red.get()).size(), 1u);
    // The opposite mask must give exactly the rest of the triangles, so the two layers share none.
    EXPECT_EQ(Triangles(), all - box - sphere);
}

TEST_F(MergedScenery, TransparentAndDecalDrawsAreLeftAloneAndCutoutsMerge) {
    auto glass = Material::Make(Color(1, 1, 1, 0.5f), BlendMode::Transparent);
    auto leaves = Material::Make(Color::Green(), BlendMode::Cutout);
    Add(PrimitiveType::Box, {2, 0, 5}, glass);
    Add(PrimitiveType::Sphere, {4, 0, 5}, glass);
    Add(PrimitiveType::Box, {2, 3, 5}, leaves);
    Add(PrimitiveType::Sphere, {4, 3, 5}, leaves);
    auto* decal = GameObject::Create("Mark")->AddComponent<Decal>();
    decal->Place({3, 0, 4.5f}, {0, 0, -1});
    Settle();
    const RenderView& v = Render();
    // Four meshes in two materials could make two merged meshes, but the glass pair is left out
    // and only the leaves count.
    EXPECT_EQ(RenderSystem::Get().mergedMeshCount(), 1u);
    EXPECT_EQ(DrawsOf(v, leaves.get()).size(), 1u);
    int glassDraws = 0;
    // Each match adds 1. The check for a mesh passes over transparent batches that have none.
    for (const DrawBatch& b : v.transparent)
        glassDraws += b.material == glass.get() && b.mesh != nullptr;
    EXPECT_EQ(glassDraws, 2) << "each in depth order, as before";
    EXPECT_EQ(v.decals.size(), 1u);
}

TEST_F(MergedScenery, OnlyMergedMeshesInViewAreDrawnFromACellPartlyInView) {
    auto green = Material::Make(Color::Green());
    Add(PrimitiveType::Box, {2, 0, 5}, red);
    Add(PrimitiveType::Sphere, {4, 0, 5}, red);
    Add(PrimitiveType::Box, {28, 0, 5}, green); // same cell, off to the side of the view
    Add(PrimitiveType::Sphere, {30, 0, 5}, green);
    Add(PrimitiveType::Box, {2, 0, -40}, blue); // a cell behind the camera
    Add(PrimitiveType::Sphere, {4, 0, -40}, blue);
    Settle();
    // One merged mesh per material: red and green share a cell, blue has its own.
    ASSERT_EQ(RenderSystem::Get().mergedMeshCount(), 3u);
    const RenderView& v = Render();
    EXPECT_EQ(DrawsOf(v, red.get()).size(), 1u);
    // The green mesh is in the same cell as the visible red one, so culling has to work on each
    // merged mesh and not on the cell as a whole.
    EXPECT_EQ(DrawsOf(v, green.get()).size(), 0u);
    EXPECT_EQ(DrawsOf(v, blue.get()).size(), 0u);
    // Turned round, the camera at z = -10 faces the cell near z = -40. This shows that the blue
    // mesh was missing above only because it was out of view.
    camera->transform().SetEulerAngles({0, 180, 0});
    EXPECT_EQ(DrawsOf(Render(), blue.get()).size(), 1u);
}

TEST_F(MergedScenery, AMergedMeshPartlyInViewDrawsOnlyItsQuartersInView) {
    Add(PrimitiveType::Box, {2, 0, 5}, red);
    Add(PrimitiveType::Sphere, {30, 0, 5}, red); // off to the side of the view
    // The three objects stand in different corners of the cell, seen from above: near left, near
    // right and far left. Each falls in a quarter of its own.
    Add(PrimitiveType::Cylinder, {2, 0, 28}, red);
    Settle();
    ASSERT_EQ(RenderSystem::Get().mergedMeshCount(), 1u);
    EXPECT_EQ(DrawsOf(Render(), red.get()).size(), 2u) << "the box's quarter and the cylinder's";
    const int box = Primitives::Get(PrimitiveType::Box)->triangleCount();
    const int sphere = Primitives::Get(PrimitiveType::Sphere)->triangleCount();
    const int cylinder = Primitives::Get(PrimitiveType::Cylinder)->triangleCount();
    // The triangle count is what proves the sphere's quarter was skipped; the number of draws
    // alone would not say which part was left out.
    EXPECT_EQ(Triangles(), box + cylinder);

    camera->transform().SetPosition({16, 30, -40});
    // From above and behind, looking at the middle of the three objects, the whole cell fits in
    // the view and no quarter needs to be left out.
    camera->transform().LookAt({16, 0, 16});
    EXPECT_EQ(DrawsOf(Render(), red.get()).size(), 1u) << "all of it in view: one draw";
    EXPECT_EQ(Triangles(), box + sphere + cylinder);
}

TEST_F(MergedScenery, AMaterialSpreadOverMoreCellsThanItHasMeshesStaysInstanced) {
    // A box and a sphere in each of eight cells: two instanced draws against eight merged ones.
    for (int i = 0; i < 8; ++i) {
        // Each step of 32 along z puts the next pair into another cell.
        Add(PrimitiveType::Box, {2, 0, 5.0f + 32.0f * static_cast<float>(i)}, red);
        Add(PrimitiveType::Sphere, {4, 0, 5.0f + 32.0f * static_cast<float>(i)}, red);
    }
    Settle();
    // The two meshes already reach all 16 objects in 2 instanced draws, so the default setting
    // leaves them as they are.
    EXPECT_EQ(RenderSystem::Get().mergedMeshCount(), 0u);
    EXPECT_EQ(DrawsOf(Render(), red.get()).size(), 2u);
    const int triangles = Triangles();
    RenderSystem::Get().SetStaticMerging(StaticMerging::Everywhere);
    // Changing the setting takes effect at once for cells that have settled: no frame is rendered
    // between the call and this check.
    EXPECT_EQ(RenderSystem::Get().mergedMeshCount(), 8u);
    // Only a lower bound is asked for, since the exact number depends on how much of each cell is
    // in view.
    EXPECT_GT(DrawsOf(Render(), red.get()).size(), 2u);
    EXPECT_EQ(Triangles(), triangles);
    RenderSystem::Get().SetStaticMerging(StaticMerging::Off);
    // Switching merging off drops the merged meshes at once, and the next frame is back to the two
    // instanced draws.
    EXPECT_EQ(RenderSystem::Get().mergedMeshCount(), 0u);
    EXPECT_EQ(DrawsOf(Render(), red.get()).size(), 2u);
}

TEST_F(MergedScenery, MergedVerticesAreWhereTheModelMatrixPutsThemWithNormalsTurnedAlike) {
    auto painted = CopyOf(PrimitiveType::Box);
    // Colours that vary from vertex to vertex make a mix-up in the vertex order visible. They
    // repeat after 10: vertices 3 and 13 both get 0.3.
    for (size_t i = 0; i < painted->vertices.size(); ++i)
        painted->vertices[i].color = Color(0.1f * static_cast<float>(i % 10), 0.5f, 1, 1);
    MeshRenderer* box = Add(painted, {3, 1, 6}, red);
    // Turned, stretched unevenly and mirrored.
    box->transform().SetEulerAngles({20, 35, 10});
    // The uneven scale is what makes the normal test meaningful: under a plain rotation the model
    // matrix itself would turn normals correctly.
    box->transform().SetLocalScale({-2, 0.5f, 3});
    Add(PrimitiveType::Sphere, {6, 0, 5}, red);
    Settle();
    auto reds = DrawsOf(Render(), red.get());
    ASSERT_EQ(reds.size(), 1u);
    const Mesh& merged = *reds[0].mesh;
    // The checks below read the merged mesh's vertices and indices, so they need a mesh that still
    // holds them.
    ASSERT_FALSE(merged.released()) << "the null backend keeps no copy of its own";

    const Matrix4x4 model = box->transform().localToWorldMatrix();
    const Matrix4x4 inverse = model.Inverse();
    ASSERT_GE(merged.indices.size(), painted->indices.size());
    // The box's triangles come before or after the sphere's.
    const size_t n = painted->indices.size();
    // Finds where the box's indices begin. If the first merged corner lies where the box's first
    // corner should be, the box came first and the offset is 0; otherwise its indices are the last
    // n.
    const size_t first =
        Vector3::Distance(merged.vertices[merged.indices[0]].position,
                          model.MultiplyPoint(painted->vertices[painted->indices[0]].position)) < 1e-4f
            ? 0
            : merged.indices.size() - n;
    // Compares corner by corner through the indices, so the vertices themselves may be stored in
    // another order, but the triangles must follow the source's sequence.
    for (size_t k = 0; k < n; ++k) {
        const MeshVertex& src = painted->vertices[painted->indices[k]];
        const MeshVertex& out = merged.vertices[merged.indices[first + k]];
        const Vector3 at = model.MultiplyPoint(src.position);
        EXPECT_LT(Vector3::Distance(out.position, at), 1e-4f) << k;
        // The surface's normal: the inverse transpose of the model matrix.
        const Vector3 n = src.normal;
        // Going down the columns of the inverse applies its transpose. Take scale alone: a normal
        // (1, 0, 0) under x scale -2 becomes (-0.5, 0, 0), which has to be normalized to (-1, 0,
        // 0).
        const Vector3 expected =
            Vector3(inverse.At(0, 0) * n.x + inverse.At(1, 0) * n.y + inverse.At(2, 0) * n.z,
                    inverse.At(0, 1) * n.x + inverse.At(1, 1) * n.y + inverse.At(2, 1) * n.z,
                    inverse.At(0, 2) * n.x + inverse.At(1, 2) * n.y + inverse.At(2, 2) * n.z)
                .Normalized();
        // The merged normal is normalized too, so this tests its direction and makes no demand on
        // its stored length.
        EXPECT_LT(Vector3::Distance(out.normal.Normalized(), expected), 1e-4f) << k;
        EXPECT_EQ(out.uv, src.uv);
        EXPECT_EQ(out.color, src.color);
    }
}

// With OpenGL: the merged mesh lets go of its vertices once uploaded, and its GPU copy outlasts a
// long while out of view (meshes unused for a while are freed and uploaded again from the CPU).
TEST_F(MergedScenery, AMergedMeshOutOfViewForLongIsStillDrawnWithoutItsCpuCopy) {
    RenderSystem& rs = RenderSystem::Get();
    // Without an OpenGL context there is no upload to test, so the test is skipped and does not
    // count as a failure.
    if (!rs.UseOffscreenGl(96, 72)) GTEST_SKIP() << "no offscreen OpenGL here";
    camera->transform().SetPosition({1.5f, 0, -4});
    Add(PrimitiveType::Box, {0.5f, 0, 0}, red);
    Add(PrimitiveType::Sphere, {2.5f, 0, 0}, red);
    Settle();
    auto reds = DrawsOf(Render(), red.get());
    ASSERT_EQ(reds.size(), 1u);
    // Makes sure the case is the intended one: with its vertices gone from the CPU, this mesh
    // could not be uploaded a second time.
    EXPECT_TRUE(reds[0].mesh->released());
    auto first = rs.ReadPixels();

    camera->transform().SetEulerAngles({0, 180, 0});
    // Facing away, the merged mesh goes undrawn for 800 frames, far longer than it took to settle.
    for (int i = 0; i < 800; ++i)
        rs.RenderNow();
    camera->transform().SetEulerAngles({0, 0, 0});
    Render();
    auto back = rs.ReadPixels();
    // With merging off, the box and the sphere are drawn separately from their own meshes, which
    // gives the reference picture.
    rs.SetStaticMerging(StaticMerging::Off);
    Render();
    auto single = rs.ReadPixels();
    ASSERT_TRUE(first && back && single);
    // The same GPU copy seen from the same pose must give identical bytes, so no tolerance is
    // allowed here.
    EXPECT_EQ(first->pixels(), back->pixels());
    int reddish = 0, off = 0;
    // Walks over the pixels, 4 bytes each. The bound i + 3 keeps the last read inside the buffer.
    for (size_t i = 0; i + 3 < first->pixels().size(); i += 4) {
        const uint8_t* p = &first->pixels()[i];
        const uint8_t* q = &single->pixels()[i];
        // Counts pixels whose red is clearly above their green. Without this, two empty pictures
        // would pass the comparison as equal.
        reddish += p[0] > p[1] + 40;
        // The worst of the three colour channels decides, and differences up to 2 are let through
        // as rounding. Transforming vertices ahead of time doesn't give bit-identical positions.
        off += std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])}) > 2;
    }
    EXPECT_GT(reddish, 200) << "the box and the sphere are there";
    // Up to 4 of the 96 * 72 = 6912 pixels may differ more, which leaves room for edges that fall
    // on the other side of a pixel centre.
    EXPECT_LE(off, 4);
}

} // namespace
