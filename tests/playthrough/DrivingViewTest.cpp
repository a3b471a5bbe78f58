// The driving view of level 1, a few seconds into the drive, drawn twice from the same moment: the
// still scenery culled by cell from the render system's grid, and every renderer walked one by one.
// Both must give the same picture.

#include "Autopilot.h"
#include "app/host/Host.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/serialize/ContentLibrary.h"
#include "game/core/SceneController.h"
#include "support/TestSupport.h"

#include <cstdlib>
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

TEST(DrivingView, CullingByCellDrawsTheSamePictureAsWalkingEveryRenderer) {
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

    auto byCell = Draw(render);
    render.SetSpatialCulling(false);
    auto walked = Draw(render);
    ASSERT_TRUE(byCell && walked);
    ASSERT_EQ(byCell->pixels().size(), walked->pixels().size());

    const auto& a = byCell->pixels();
    const auto& b = walked->pixels();
    size_t differing = 0;
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
        differing += d > 2;
        colours.insert(uint32_t(a[i]) << 16 | uint32_t(a[i + 1]) << 8 | a[i + 2]);
    }
    EXPECT_GT(colours.size(), 200u) << "a view of the town, not an empty frame";
    EXPECT_EQ(differing, 0u) << "of " << a.size() / 4 << " pixels";
    if (const char* dir = std::getenv("CONVOY_TEST_PICTURES")) {
        byCell->SavePng(std::string(dir) + "/driving-view-by-cell.png");
        walked->SavePng(std::string(dir) + "/driving-view-walked.png");
    }
}

} // namespace
} // namespace playthrough
