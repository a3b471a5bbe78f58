// Renderers that stand still are culled by cell from copies of their draws: whatever happens to
// one of them, the next view must draw it as the renderer itself would.

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Each test gets its own Engine, with a camera at z = -10 that sees toward +z and two materials
// that mark whose draws are whose. The usual course is Add, then Settle so the renderers are
// filed, then a change, then Render and a count with Drawn. Tests check filedCount before the
// change, since otherwise they could pass without a filed copy being involved.
class StillRenderers : public ::testing::Test {
protected:
    void SetUp() override {
        Draw2D::SetScreenSize({640, 480});
        camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->transform().SetPosition({0, 0, -10});
    }

    // Things share the box mesh and the red material unless a test changes them, so one material
    // pointer finds their draws.
    MeshRenderer* Add(Vector3 at, Transform* parent = nullptr) {
        GameObject* o = GameObject::Create("Thing", parent);
        o->transform().SetPosition(at);
        o->AddComponent<MeshFilter>()->sharedMesh = Primitives::Get(PrimitiveType::Box);
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(red);
        return r;
    }
    // Frames enough for still renderers to be filed.
    void Settle() {
        // Twelve is a margin, not an exact threshold; a renderer that has just been added or moved
        // needs several unchanged frames before it counts as still.
        for (int i = 0; i < 12; ++i)
            RenderSystem::Get().RenderNow();
    }
    // Renders exactly one frame, so a change made just before must show without time to settle.
    // The result refers to the render system's last frame: read it before rendering again. With no
    // view at all, at(0) throws.
    const RenderView& Render() {
        RenderSystem::Get().RenderNow();
        return RenderSystem::Get().lastFrame().views.at(0);
    }
    // Instances drawn with `m`, and where the first of them stands.
    static int Drawn(const RenderView& v, const Material* m, Vector3* at = nullptr) {
        // Instances of one material may be spread over several batches, so the counts are summed.
        // With nothing drawn the result is 0 and `at` keeps its old value.
        int n = 0;
        for (const DrawBatch& b : v.opaque)
            if (b.material == m) {
                if (at && b.count) {
                    // `first` is the batch's offset into the view's shared instance list. Elements
                    // 12 to 14 of the model matrix hold the translation.
                    const Matrix4x4& w = v.instances.at(b.first).model;
                    *at = {w.m[12], w.m[13], w.m[14]};
                }
                n += static_cast<int>(b.count);
            }
        return n;
    }

    Engine engine;
    Camera* camera = nullptr;
    std::shared_ptr<Material> red = Material::Make(Color::Red());
    std::shared_ptr<Material> blue = Material::Make(Color::Blue());
};

TEST_F(StillRenderers, AreCulledByCellAndStillDrawnWhereTheyStand) {
    // A row of boxes running from in front of the camera to far behind it.
    for (int i = 0; i < 40; ++i)
        Add({0, 0, 25.0f - 10.0f * static_cast<float>(i)});
    // The row stands at z = 25, 15, 5, -5, -15 and so on to -365. With the camera at z = -10, only
    // the first four are in front of it.
    Settle();
    EXPECT_EQ(RenderSystem::Get().filedCount(), 40u);
    const RenderView& v = Render();
    EXPECT_EQ(Drawn(v, red.get()), 4) << "the boxes at z = -5 to 25";
    // A count below 40 shows that whole cells were rejected without looking at the renderers in
    // them one by one.
    EXPECT_LT(RenderSystem::Get().stats().renderersConsidered, 40) << "cells behind the camera are skipped";
}

TEST_F(StillRenderers, AMoveOfTheObjectOrItsParentIsSeenInTheNextView) {
    GameObject* parent = GameObject::Create("Parent");
    MeshRenderer* box = Add({0, 0, 0}, &parent->transform());
    Settle();
    ASSERT_EQ(RenderSystem::Get().filedCount(), 1u);

    // No Settle before the check: a stale copy would still draw the box at the origin.
    box->transform().SetPosition({0, 0, -30}); // behind the camera
    EXPECT_EQ(Drawn(Render(), red.get()), 0);
    // Files the box again behind the camera, so the next move starts from a place that is culled.
    Settle();
    box->transform().SetPosition({1, 0, 0});
    Vector3 at;
    EXPECT_EQ(Drawn(Render(), red.get(), &at), 1);
    EXPECT_EQ(at, Vector3(1, 0, 0));

    Settle();
    ASSERT_EQ(RenderSystem::Get().filedCount(), 1u);
    // Only the parent moves. The box keeps its own offset (1, 0, 0), so it must now be drawn at
    // (1, 2, 0).
    parent->transform().SetPosition({0, 2, 0});
    EXPECT_EQ(Drawn(Render(), red.get(), &at), 1);
    EXPECT_EQ(at, Vector3(1, 2, 0));
}

TEST_F(StillRenderers, MaterialsMeshesAndLayersChangedInPlaceAreDrawnAsTheyAreNow) {
    MeshRenderer* box = Add({0, 0, 0});
    Settle();
    ASSERT_EQ(RenderSystem::Get().filedCount(), 1u);
    // A material set through the renderer must show in the very next view, unlike the mesh and
    // layer changes further down, which are given time.
    box->SetSharedMaterial(blue);
    const RenderView& v = Render();
    EXPECT_EQ(Drawn(v, red.get()), 0);
    EXPECT_EQ(Drawn(v, blue.get()), 1);

    Settle();
    // Asking for material() gives the renderer a material of its own, so its draws must be found
    // under the new pointer and no longer under blue.
    std::shared_ptr<Material> own = box->material();
    EXPECT_EQ(Drawn(Render(), own.get()), 1) << "its own copy from now on";

    // A mesh swapped or a layer changed is caught within a few frames.
    Settle();
    // The mesh is replaced by writing a field of the filter, with no call on the renderer, hence
    // the Settle before looking.
    box->GetComponent<MeshFilter>()->sharedMesh = Primitives::Get(PrimitiveType::Sphere);
    Settle();
    const RenderView& after = Render();
    ASSERT_EQ(after.opaque.size(), 1u);
    EXPECT_EQ(after.opaque[0].mesh, Primitives::Get(PrimitiveType::Sphere).get());
    box->gameObject().SetLayer(5);
    // Clears bit 5 and leaves the other layers visible, so the sphere on layer 5 drops out of the
    // view.
    camera->cullingMask = LayerMask(~(1u << 5));
    Settle();
    EXPECT_EQ(Render().opaque.size(), 0u);
}

TEST_F(StillRenderers, DisabledOrDestroyedOnesAreGone) {
    MeshRenderer* a = Add({0, 0, 0});
    MeshRenderer* b = Add({1, 0, 0});
    Settle();
    // Only `b` is left to draw, and the disabled one must go without a settling period.
    a->SetEnabled(false);
    EXPECT_EQ(Drawn(Render(), red.get()), 1);
    Destroy(&b->gameObject());
    // Destroy is followed by a tick so that the removal has been carried out before the counts are
    // read; zero seconds pass.
    engine.Tick(0.0);
    EXPECT_EQ(Drawn(Render(), red.get()), 0);
    EXPECT_EQ(RenderSystem::Get().filedCount(), 0u);
    // Enabled again, `a` must be drawn at once, though it has had no frames in which to be filed.
    a->SetEnabled(true);
    EXPECT_EQ(Drawn(Render(), red.get()), 1);
}

// The grid spans x -70 to 63, y -15 to 12 and z -20 to 34, so boxes lie inside, beside and behind
// the turned camera's view. For example, i = 45 gives (-35, -9, 7).
TEST_F(StillRenderers, CullingByCellDrawsWhatWalkingEveryRendererDraws) {
    for (int i = 0; i < 200; ++i)
        Add({static_cast<float>(i % 20) * 7 - 70, static_cast<float>(i / 20) * 3 - 15,
             static_cast<float>(i % 7) * 9 - 20});
    camera->transform().SetEulerAngles({10, 25, 0});
    Settle();
    ASSERT_GT(RenderSystem::Get().filedCount(), 0u);
    int byCell = Drawn(Render(), red.get());
    // Turning cell culling off empties the files at once, so the second count comes from walking
    // the renderers. The cell count must therefore be taken first.
    RenderSystem::Get().SetSpatialCulling(false);
    EXPECT_EQ(RenderSystem::Get().filedCount(), 0u);
    int walked = Drawn(Render(), red.get());
    // Without this, two empty views would also count as equal.
    EXPECT_GT(walked, 0);
    EXPECT_EQ(byCell, walked);
}

} // namespace
