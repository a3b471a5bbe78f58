#include "app/host/Host.h"
#include "app/host/Screenshot.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/serialize/ContentLibrary.h"
#include "game/core/SceneController.h"
#include "game/fps/ArmouredGunController.h"
#include "game/missions/GameController.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "game/world/OpenWorldController.h"
#include "game/world/PlayerController.h"
#include "kits/fps/NpcAI.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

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

// Free mode as the mode selection starts it: the gameplay scene with the free mode chosen.
class FreeMode : public ::testing::Test {
protected:
    test::TempDir prefs;
    std::vector<std::string> lines;
    int listener = 0;

    FreeMode() {
        listener = engine::EventLog::AddListener([this](std::string_view l) { lines.emplace_back(l); });
    }
    ~FreeMode() override { engine::EventLog::RemoveListener(listener); }

    app::Options Options(const std::string& screenshot = {}) {
        app::Options o;
        o.headless = true;
        o.contentDir = ContentDir();
        o.scene = GameplayIndex();
        o.prefsDir = prefs.path().string();
        o.screenshotFile = screenshot;
        return o;
    }
    static void ChooseFreeMode(app::Session& session) {
        session.BeforeFirstScene([](engine::Engine&) {
            auto* sc = engine::GameObject::Create("SceneController")->AddComponent<game::SceneController>();
            sc->modeNumber = 1;
            sc->mainMenuSceneNo = 1;
        });
    }
    bool Has(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(FreeMode, TheFirstWaveComesAtTheBankAndTheNextOneAtTheCarPark) {
    app::Session session(Options());
    ChooseFreeMode(session);
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;
    const double dt = 1.0 / 60.0;
    for (int i = 0; i < 60 * 6; ++i)
        session.Frame(dt);

    auto* gc = game::GameController::instance.get();
    ASSERT_TRUE(gc);
    EXPECT_TRUE(gc->m_playerController->isPlayerEqualTo(game::PlayerName::FPS)) << "free mode is played on foot";
    auto* world = engine::FindObjectOfType<game::OpenWorldController>();
    ASSERT_TRUE(world);
    EXPECT_TRUE(Has("free mode wave 1")) << "log";
    EXPECT_EQ(world->envNo, 0);
    const auto& wave = world->openWorldEnvironments[0].enemies;
    ASSERT_GE(wave.size(), 2u);
    int onMesh = 0, shooting = 0;
    for (const auto& robber : wave) {
        if (auto* agent = robber->GetComponent<engine::NavMeshAgent>(); agent && agent->isOnNavMesh()) ++onMesh;
        if (auto* ai = robber->GetComponent<kits::fps::NpcAI>(); ai && ai->shotsFired() > 0) ++shooting;
    }
    EXPECT_EQ(onMesh, static_cast<int>(wave.size())) << "every robber stands on the walkable mesh";
    EXPECT_GT(shooting, 0) << "the robbers open fire on the player in front of the bank";

    std::vector<engine::Ref<engine::GameObject>> fallen(wave.begin(), wave.end());
    for (const auto& robber : fallen)
        if (robber) robber->GetComponent<game::EnemyVehicleCharacterDamage>()->ApplyDamage(1000);
    session.Frame(dt);
    EXPECT_EQ(world->envNo, 1) << "the next wave, in the next environment";
    EXPECT_TRUE(Has("free mode wave 2")) << "log";
    EXPECT_EQ(world->robbersDown(), static_cast<int>(fallen.size()));
    engine::Input::ClearScripted();
}

// The picture of a wave in front of the bank, for the README:
// CONVOY_DOCS_PICTURES=docs playthrough_tests --gtest_filter='DocsPictures.FreeMode*'.
TEST(DocsPictures, FreeModeWave) {
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "CONVOY_DOCS_PICTURES names the folder for the docs pictures";
    test::TempDir prefs;
    app::Options o;
    o.headless = true;
    o.contentDir = ContentDir();
    o.scene = GameplayIndex();
    o.prefsDir = prefs.path().string();
    o.screenshotFile = std::string(dir) + "/free-mode-wave.png";
    app::Session session(o);
    session.BeforeFirstScene([](engine::Engine&) {
        auto* sc = engine::GameObject::Create("SceneController")->AddComponent<game::SceneController>();
        sc->modeNumber = 1;
        sc->mainMenuSceneNo = 1;
    });
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;
    app::ScreenshotTaker shot(session);
    shot.UseOffscreenGl();
    for (int i = 0; i < 60 * 4; ++i) {
        shot.AfterFrame();
        session.Frame(1.0 / 60.0);
    }
    EXPECT_TRUE(shot.Finish());
}

} // namespace
} // namespace playthrough
