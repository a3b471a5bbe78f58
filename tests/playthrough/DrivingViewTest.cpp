// The driving view of level 1, a few seconds into the drive, drawn twice from the same moment: the
// still scenery culled by cell from the render system's grid, and every renderer walked one by one;
// then merged scenery against the same draws one by one. Each pair must give the same picture.

#include "Autopilot.h"
#include "app/host/Host.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/serialize/ContentLibrary.h"
#include "game/core/SceneController.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace playthrough {
namespace {

std::string ContentDir() { return (test::SourceDir() / "content").string(); }

int GameplayIndex() {
    engine::ContentLibrary library(ContentDir());
    const auto& scenes = library.scenePaths();
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == "scenes/gameplay.json") return static_cast<int>(i);
    return -1;
}

std::shared_ptr<engine::Texture> Draw(engine::RenderSystem& render) {
    render.Render();
    return render.ReadPixels();
}

// Level 1 driven for four seconds, then `look` with the view drawn offscreen at 480 x 270.
void AtDrivingView(const std::function<void(engine::RenderSystem&)>& look) {
    const int scene = GameplayIndex();
    ASSERT_GE(scene, 0);
    test::TempDir prefs;
    app::Options options;
    options.headless = true;
    options.contentDir = ContentDir();
    options.scene = scene;
    options.prefsDir = prefs.path().string();
    app::Session session(options);
    session.BeforeFirstScene([](engine::Engine&) {
        engine::GameObject::Create("SceneController")->AddComponent<game::SceneController>()->currentLevel = 1;
    });
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;
    Autopilot pilot(RoadMap::Load(ContentDir() + "/templates/town/town-layout.json"));
    for (int frame = 0; frame < 240; ++frame) {
        pilot.Drive();
        session.Frame(1.0 / 60.0);
    }
    engine::RenderSystem& render = engine::RenderSystem::Get();
    if (!render.UseOffscreenGl(480, 270)) GTEST_SKIP() << "no offscreen OpenGL here";
    ASSERT_TRUE(render.spatialCulling());
    ASSERT_GT(render.filedCount(), render.renderers().size() / 2) << "the town stands still";
    look(render);
}

// Pixels whose colour differs by more than `tolerance` in some channel.
size_t Differing(const engine::Texture& a, const engine::Texture& b, int tolerance) {
    const auto &pa = a.pixels(), &pb = b.pixels();
    size_t differing = 0;
    for (size_t i = 0; i + 3 < pa.size() && i + 3 < pb.size(); i += 4) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(pa[i + c]) - int(pb[i + c])));
        differing += d > tolerance;
    }
    return differing;
}

void SavePicture(const engine::Texture& picture, const std::string& name) {
    if (const char* dir = std::getenv("CONVOY_TEST_PICTURES")) picture.SavePng(std::string(dir) + "/" + name);
}

TEST(DrivingView, CullingByCellDrawsTheSamePictureAsWalkingEveryRenderer) {
    AtDrivingView([](engine::RenderSystem& render) {
        auto byCell = Draw(render);
        render.SetSpatialCulling(false);
        auto walked = Draw(render);
        ASSERT_TRUE(byCell && walked);
        ASSERT_EQ(byCell->pixels().size(), walked->pixels().size());

        std::set<uint32_t> colours;
        const auto& a = byCell->pixels();
        for (size_t i = 0; i + 3 < a.size(); i += 4)
            colours.insert(uint32_t(a[i]) << 16 | uint32_t(a[i + 1]) << 8 | a[i + 2]);
        EXPECT_GT(colours.size(), 200u) << "a view of the town, not an empty frame";
        EXPECT_EQ(Differing(*byCell, *walked, 2), 0u) << "of " << a.size() / 4 << " pixels";
        SavePicture(*byCell, "driving-view-by-cell.png");
        SavePicture(*walked, "driving-view-walked.png");
    });
}

// Every cell's draws that share a material merged into one mesh each, against each drawn on its
// own. The merged vertices are moved to world space on the CPU rather than by the GPU, so a few
// edge pixels may round the other way.
TEST(DrivingView, MergedSceneryDrawsTheSamePictureAsEachDrawnOnItsOwn) {
    AtDrivingView([](engine::RenderSystem& render) {
        render.SetStaticMerging(engine::StaticMerging::Everywhere);
        ASSERT_GT(render.mergedMeshCount(), 100u);
        const int instances = [&] {
            render.Render();
            return render.stats().instances;
        }();
        auto merged = Draw(render); // drawn from the GPU's copies alone: the CPU's went after the upload
        render.SetStaticMerging(engine::StaticMerging::Off);
        EXPECT_EQ(render.mergedMeshCount(), 0u);
        auto single = Draw(render);
        ASSERT_TRUE(merged && single);
        ASSERT_EQ(merged->pixels().size(), single->pixels().size());
        EXPECT_LT(instances, render.stats().instances) << "merged meshes stand in for instances";

        const size_t pixels = merged->pixels().size() / 4;
        const size_t off = Differing(*merged, *single, 2);
        EXPECT_LE(off, pixels / 2000) << "of " << pixels << " pixels";
        EXPECT_EQ(Differing(*merged, *single, 24), 0u) << "rounding, not missing or misplaced geometry";
        SavePicture(*merged, "driving-view-merged.png");
        SavePicture(*single, "driving-view-one-by-one.png");
    });
}

} // namespace
} // namespace playthrough
