/*
 * Checks how the renderer turns a scene into draw batches, by reading the recorded frame and not
 * pixels. A test places objects, renders, and inspects the views: each has lists of opaque,
 * transparent and decal batches, and a batch names a run, by first and count, in that view's
 * instance list. The fixture's camera stands at z = -10 and looks along +z, so among objects in
 * front of it a larger z is farther away.
 */
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Decal.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class Batching : public ::testing::Test {
protected:
    void SetUp() override {
        Draw2D::SetScreenSize({640, 480});
        camera = GameObject::Create("Camera")->AddComponent<Camera>();
        camera->transform().SetPosition({0, 0, -10});
    }

    // Objects of one type must share one mesh for batching to work. Find compares mesh addresses,
    // so it too relies on Primitives::Get returning the same mesh each time.
    MeshRenderer* Add(PrimitiveType type, const std::shared_ptr<Material>& material, Vector3 at) {
        GameObject* o = GameObject::Create("Thing");
        o->transform().SetPosition(at);
        o->AddComponent<MeshFilter>()->sharedMesh = Primitives::Get(type);
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(material);
        return r;
    }

    // Gives the first view, which with several cameras is the one of lowest depth. The result is a
    // reference into the renderer's last frame, so read what you need before rendering again.
    const RenderView& Render() {
        RenderSystem::Get().RenderNow();
        return RenderSystem::Get().lastFrame().views.at(0);
    }

    static const DrawBatch* Find(const std::vector<DrawBatch>& list, const Material* m, PrimitiveType type) {
        for (const auto& b : list)
            if (b.material == m && b.mesh == Primitives::Get(type).get()) return &b;
        return nullptr;
    }

    // Declared first, so that it is built before the materials and destroyed after them.
    Engine engine;
    Camera* camera = nullptr;
    std::shared_ptr<Material> red = Material::Make(Color::Red());
    std::shared_ptr<Material> blue = Material::Make(Color::Blue());
};

TEST_F(Batching, SameMeshAndMaterialDrawTogether) {
    for (int i = 0; i < 50; ++i)
        Add(PrimitiveType::Box, red, {static_cast<float>(i % 10) - 5, static_cast<float>(i / 10) - 2, 0});
    for (int i = 0; i < 20; ++i)
        Add(PrimitiveType::Sphere, red, {static_cast<float>(i % 10) - 5, 3, 2});
    for (int i = 0; i < 10; ++i)
        Add(PrimitiveType::Box, blue, {static_cast<float>(i) - 5, -3, 2});

    const RenderView& v = Render();
    ASSERT_EQ(v.opaque.size(), 3u);
    const DrawBatch* redBoxes = Find(v.opaque, red.get(), PrimitiveType::Box);
    const DrawBatch* redSpheres = Find(v.opaque, red.get(), PrimitiveType::Sphere);
    const DrawBatch* blueBoxes = Find(v.opaque, blue.get(), PrimitiveType::Box);
    ASSERT_TRUE(redBoxes && redSpheres && blueBoxes);
    EXPECT_EQ(redBoxes->count, 50u);
    EXPECT_EQ(redSpheres->count, 20u);
    EXPECT_EQ(blueBoxes->count, 10u);
    EXPECT_EQ(v.instances.size(), 80u);
    // Batches cover disjoint runs of the instance list.
    std::vector<int> covered(v.instances.size(), 0);
    // Each instance must be counted exactly once: 2 would mean that batches overlap, 0 that an
    // instance is never drawn.
    for (const auto& b : v.opaque)
        for (uint32_t i = b.first; i < b.first + b.count; ++i)
            ++covered.at(i);
    for (int c : covered)
        EXPECT_EQ(c, 1);
    EXPECT_EQ(RenderSystem::Get().stats().drawCalls, 3);
}

TEST_F(Batching, CullsByFrustumLayerAndEnabledState) {
    Add(PrimitiveType::Box, red, {0, 0, 0});
    Add(PrimitiveType::Box, red, {0, 0, -20});  // behind the camera
    Add(PrimitiveType::Box, red, {200, 0, 10}); // far off to the side
    Add(PrimitiveType::Box, red, {0, 0, 2000}); // past the far plane
    Add(PrimitiveType::Box, red, {0, 0, 1})->SetEnabled(false);
    Add(PrimitiveType::Box, red, {0, 0, 1})->gameObject().SetActive(false);
    MeshRenderer* minimapOnly = Add(PrimitiveType::Box, red, {0, 1, 0});
    minimapOnly->gameObject().SetLayer(8);
    // Clears bit 8 and leaves the other layers on, so of the seven boxes only the first passes
    // every test.
    camera->cullingMask = LayerMask(~(1u << 8));

    const RenderView& v = Render();
    ASSERT_EQ(v.opaque.size(), 1u);
    EXPECT_EQ(v.opaque[0].count, 1u);

    // A box straddling the edge of the view is kept.
    Add(PrimitiveType::Box, red, {camera->ViewportToWorldPoint({1, 0.5f, 10}).x + 0.4f, 0, 0});
    // The new box is centred 0.4 past the right edge of the view at z = 0, 10 units from the
    // camera. A test of centres alone would drop it, but its left part still reaches in.
    EXPECT_EQ(Render().opaque[0].count, 2u);
}

TEST_F(Batching, MovingObjectsUpdateTheirInstances) {
    MeshRenderer* r = Add(PrimitiveType::Box, red, {1, 2, 3});
    // The matrix is stored by columns, so m[12], m[13] and m[14] are the x, y and z of the
    // position.
    EXPECT_EQ(Render().instances.at(0).model.m[12], 1.0f);
    r->transform().SetPosition({-4, 0, 5});
    const RenderView& v = Render();
    EXPECT_EQ(v.instances.at(0).model.m[12], -4.0f);
    EXPECT_EQ(v.instances.at(0).model.m[14], 5.0f);
    // So does a parent's move.
    GameObject* parent = GameObject::Create("Parent");
    r->transform().SetParent(&parent->transform());
    // The parent moves only after the child is attached. The child's y was 0, so it becomes 0 + 3
    // = 3 without a change to its own transform.
    parent->transform().SetPosition({0, 3, 0});
    EXPECT_EQ(Render().instances.at(0).model.m[13], 3.0f);
}

TEST_F(Batching, AnOwnMaterialCopyLeavesTheBatch) {
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(Add(PrimitiveType::Box, red, {static_cast<float>(i), 0, 0}));
    // Asking for material() gives this renderer a copy of its own, which no longer matches the
    // shared pointer, so the five boxes split into batches of 4 and 1.
    boxes[2]->material()->SetColor("_Color", Color::Green());
    EXPECT_EQ(red->color, Color::Red()) << "the shared material is untouched";
    const RenderView& v = Render();
    ASSERT_EQ(v.opaque.size(), 2u);
    const DrawBatch* shared = Find(v.opaque, red.get(), PrimitiveType::Box);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->count, 4u);
    // Asking again gives the same copy, not a new one each time.
    EXPECT_EQ(boxes[2]->material(), boxes[2]->material());
    boxes[2]->SetMaterial(blue);
    EXPECT_EQ(boxes[2]->sharedMaterial(), blue);
}

TEST_F(Batching, TransparentDrawsBackToFrontAfterOpaque) {
    auto glass = Material::Make(Color(1, 1, 1, 0.5f), BlendMode::Transparent);
    // Creation order is z = 1, 6, 3, which is sorted neither way, so the expected 6, 3, 1 has to
    // come from sorting by distance: 16, 13 and 11 from the camera. The three share mesh and
    // material yet stay separate draws.
    Add(PrimitiveType::Box, glass, {0, 0, 1});
    Add(PrimitiveType::Box, glass, {0, 0, 6});
    Add(PrimitiveType::Box, glass, {0, 0, 3});
    Add(PrimitiveType::Box, red, {0, 0, 8});
    const RenderView& v = Render();
    EXPECT_EQ(v.opaque.size(), 1u);
    ASSERT_EQ(v.transparent.size(), 3u);
    EXPECT_EQ(v.instances.at(v.transparent[0].first).model.m[14], 6.0f);
    EXPECT_EQ(v.instances.at(v.transparent[1].first).model.m[14], 3.0f);
    EXPECT_EQ(v.instances.at(v.transparent[2].first).model.m[14], 1.0f);
}

TEST_F(Batching, DecalsOfOneMaterialShareADrawWhateverTheirFade) {
    auto mark = Material::Make(Color::Black(), BlendMode::Transparent);
    for (int i = 0; i < 4; ++i) {
        auto* d = GameObject::Create("Hole")->AddComponent<Decal>();
        d->SetSharedMaterial(mark);
        d->Place({static_cast<float>(i), 0, 5}, {0, 0, -1});
        // The fade travels in each instance's tint and not in the material, so it does not split
        // the batch. The alphas are 0.25, 0.5, 0.75 and 1, which is why the instance at first + 3
        // holds 1.
        d->color.a = 0.25f * static_cast<float>(i + 1);
    }
    const RenderView& v = Render();
    ASSERT_EQ(v.decals.size(), 1u);
    EXPECT_EQ(v.decals[0].count, 4u);
    EXPECT_FLOAT_EQ(v.instances.at(v.decals[0].first + 3).tint.a, 1.0f);
    // Lifted off the surface towards the viewer, along the normal.
    EXPECT_NEAR(v.instances.at(v.decals[0].first).model.m[14], 5.0f - 0.01f, 1e-5f);
}

TEST_F(Batching, EachCameraGetsItsViewAndLights) {
    Add(PrimitiveType::Box, red, {0, 0, 0});
    Camera* top = GameObject::Create("Minimap")->AddComponent<Camera>();
    top->transform().SetPosition({0, 50, 0});
    top->transform().SetEulerAngles({90, 0, 0});
    top->depth = 1;
    // The rect is in fractions of the 640 x 480 screen: 0.75 gives 480 and 360, and 0.25 gives 160
    // and 120.
    top->rect = Rect(0.75f, 0.75f, 0.25f, 0.25f);
    for (int i = 0; i < 12; ++i) {
        auto* l = GameObject::Create("Lamp")->AddComponent<Light>();
        l->type = LightType::Point;
        l->transform().SetPosition({static_cast<float>(i) * 10, 0, 0});
    }
    // The type is left unset, and a new Light is directional. Though made last it must be listed
    // first, and with the 12 lamps it makes 13 lights for a list that stops at kMaxLights.
    GameObject::Create("Sun")->AddComponent<Light>();
    auto* weapon = GameObject::Create("Weapon Camera")->AddComponent<Camera>();
    weapon->depth = 2;
    // Keeps layer 9 only, where no object sits. The mask limits what is drawn but not which lights
    // the view gets.
    weapon->cullingMask = LayerMask(1u << 9);
    RenderSystem::Get().RenderNow();
    const RenderFrame& f = RenderSystem::Get().lastFrame();
    ASSERT_EQ(f.views.size(), 3u);
    EXPECT_TRUE(f.views[2].opaque.empty()) << "nothing on the weapon's layer";
    EXPECT_EQ(f.views[2].lights.size(), RenderView::kMaxLights) << "but the world's lights still light it";
    EXPECT_EQ(f.views[1].camera, top);
    EXPECT_EQ(f.views[1].pixelRect, Rect(480, 360, 160, 120));
    EXPECT_EQ(f.views[1].opaque.size(), 1u);
    ASSERT_EQ(f.views[0].lights.size(), RenderView::kMaxLights);
    EXPECT_EQ(f.views[0].lights[0].type, LightType::Directional) << "the sun comes first";
    EXPECT_EQ(f.views[0].lights[1].position, Vector3(0, 0, 0)) << "then the lamps nearest the camera";
}

} // namespace
