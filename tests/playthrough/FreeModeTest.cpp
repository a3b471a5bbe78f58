#include "FootPilot.h"
#include "LevelSession.h"
#include "ShooterPilot.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "game/fps/ArmouredGunController.h"
#include "game/missions/GameController.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "game/world/OpenWorldController.h"
#include "game/world/PlayerController.h"
#include "kits/fps/FirstPersonCamera.h"
#include "kits/fps/NpcAI.h"
#include "kits/waypoints/WaypointMover.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace playthrough {
namespace {

// Free mode as the mode selection starts it: the gameplay scene with the free mode chosen.
class FreeMode : public ::testing::Test {
protected:
    std::vector<std::string> lines;
    int listener = 0;

    FreeMode() {
        listener = engine::EventLog::AddListener([this](std::string_view l) { lines.emplace_back(l); });
    }
    ~FreeMode() override { engine::EventLog::RemoveListener(listener); }

    bool Has(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(FreeMode, TheFirstWaveComesAtTheBankAndTheNextOneAtTheCarPark) {
    LevelSession session(LevelSession::Mode::Free, 1);
    ASSERT_TRUE(session.started());
    session.Frame();
    auto* world = engine::FindObjectOfType<game::OpenWorldController>();
    ASSERT_TRUE(world);
    // Until a robber of the first wave has opened fire (they come looking for the player).
    auto fired = [world] {
        for (const auto& robber : world->openWorldEnvironments[0].enemies)
            if (auto* ai = robber ? robber->GetComponent<kits::fps::NpcAI>() : nullptr;
                ai && ai->shotsFired() > 0)
                return true;
        return false;
    };
    for (int i = 0; i < 60 * 30 && !fired(); ++i)
        session.Frame();

    auto* gc = game::GameController::instance.get();
    ASSERT_TRUE(gc);
    EXPECT_TRUE(gc->m_playerController->isPlayerEqualTo(game::PlayerName::FPS))
        << "free mode is played on foot";
    EXPECT_TRUE(Has("free mode wave 1")) << "log";
    EXPECT_EQ(world->envNo, 0);
    const auto& wave = world->openWorldEnvironments[0].enemies;
    ASSERT_GE(wave.size(), 2u);
    int onMesh = 0, shooting = 0;
    for (const auto& robber : wave) {
        if (auto* agent = robber->GetComponent<engine::NavMeshAgent>(); agent && agent->isOnNavMesh())
            ++onMesh;
        if (auto* ai = robber->GetComponent<kits::fps::NpcAI>(); ai && ai->shotsFired() > 0) ++shooting;
    }
    EXPECT_EQ(onMesh, static_cast<int>(wave.size())) << "every robber stands on the walkable mesh";
    EXPECT_GT(shooting, 0) << "the robbers open fire on the player in front of the bank";

    std::vector<engine::Ref<engine::GameObject>> fallen(wave.begin(), wave.end());
    for (const auto& robber : fallen)
        if (robber) robber->GetComponent<game::EnemyVehicleCharacterDamage>()->ApplyDamage(1000);
    session.Frame();
    EXPECT_EQ(world->envNo, 1) << "the next wave, in the next environment";
    EXPECT_TRUE(Has("free mode wave 2")) << "log";
    EXPECT_EQ(world->robbersDown(), static_cast<int>(fallen.size()));
    engine::Input::ClearScripted();
}

// A bot that only turns toward the robbers it sees, aims down the sights and taps fire puts robbers
// down: they come looking for the player from wherever their wave starts.
TEST_F(FreeMode, ABotFightsOffTheRobbers) {
    LevelSession session(LevelSession::Mode::Free, 1);
    ASSERT_TRUE(session.started());
    ShooterPilot shooter;
    session.Frame();
    auto* world = engine::FindObjectOfType<game::OpenWorldController>();
    ASSERT_TRUE(world);
    for (int i = 0; i < 60 * 240 && world->robbersDown() < 2; ++i) {
        shooter.Fight();
        session.Frame();
    }
    shooter.Release();
    EXPECT_GE(world->robbersDown(), 2) << "in wave " << world->wave();
    engine::Input::ClearScripted();
}

// With a seed, a run repeats: the same wave sizes, spawn points, bursts and misses, so a soak or a
// bot's run that went wrong can be played again.
TEST_F(FreeMode, ARunWithASeedRepeats) {
    struct Run {
        std::vector<engine::Vector3> robbers;
        int shots = 0, down = 0, wave = 0;
    };
    auto play = [](uint32_t seed) {
        LevelSession session(LevelSession::Mode::Free, 1, {}, -1, seed);
        EXPECT_TRUE(session.started());
        ShooterPilot shooter;
        Run run;
        for (int i = 0; i < 60 * 30; ++i) {
            shooter.Fight();
            session.Frame();
        }
        shooter.Release();
        for (auto* ai : engine::FindObjectsOfType<kits::fps::NpcAI>(true)) {
            run.robbers.push_back(ai->transform().position());
            run.shots += ai->shotsFired();
        }
        if (auto* world = engine::FindObjectOfType<game::OpenWorldController>()) {
            run.down = world->robbersDown();
            run.wave = world->wave();
        }
        engine::Input::ClearScripted();
        return run;
    };
    const Run first = play(7), again = play(7);
    ASSERT_FALSE(first.robbers.empty());
    EXPECT_GT(first.down, 0) << "the bot fought";
    EXPECT_EQ(first.shots, again.shots);
    EXPECT_EQ(first.down, again.down);
    EXPECT_EQ(first.wave, again.wave);
    ASSERT_EQ(first.robbers.size(), again.robbers.size());
    for (size_t i = 0; i < first.robbers.size(); ++i)
        EXPECT_LT(engine::Vector3::Distance(first.robbers[i], again.robbers[i]), 1e-3f) << "robber " << i;
}

// Pictures of a wave in each environment, for the README:
// CONVOY_DOCS_PICTURES=docs playthrough_tests --gtest_filter='*DocsPicturesFreeModeWave*'. The waves
// before are put down at once, the player stands in the street by the environment and turns to the
// robbers as they come.
struct WavePicture {
    int env;
    const char* file;
    engine::Vector3 standAt;
};

void PrintTo(const WavePicture& shot, std::ostream* os) { *os << shot.file; }

class DocsPicturesFreeModeWave : public ::testing::TestWithParam<WavePicture> {};

TEST_P(DocsPicturesFreeModeWave, ARobberInView) {
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "CONVOY_DOCS_PICTURES names the folder for the docs pictures";
    const WavePicture& shot = GetParam();
    LevelSession session(LevelSession::Mode::Free, 1, std::string(dir) + "/" + shot.file, -1, 3u);
    ASSERT_TRUE(session.started());
    session.Frame();
    auto* world = engine::FindObjectOfType<game::OpenWorldController>();
    ASSERT_TRUE(world);
    while (world->envNo != shot.env) {
        std::vector<engine::Ref<engine::GameObject>> wave(
            world->openWorldEnvironments[static_cast<size_t>(world->envNo)].enemies);
        for (const auto& robber : wave)
            if (robber) robber->GetComponent<game::EnemyVehicleCharacterDamage>()->ApplyDamage(1000);
        session.Frame();
    }
    for (int i = 0; i < 60 * 3; ++i) // the bodies of the waves before are cleared away
        session.Frame();
    auto* body = engine::FindObjectOfType<game::ArmouredGunController>();
    ASSERT_TRUE(body);
    body->transform().SetPosition(shot.standAt);
    if (auto* rb = body->GetComponent<engine::Rigidbody>()) rb->SetPosition(shot.standAt);
    ShooterPilot looker;
    looker.lookOnly = true;
    looker.closeIn = 1000;
    // Until a robber has been near the crosshair for a moment (or a minute has gone).
    auto* camera = game::GameController::instance->fpsCamera.get();
    int framed = 0;
    for (int i = 0; i < 60 * 60 && framed < 20; ++i) {
        looker.Fight();
        session.Frame();
        bool near = false;
        for (const auto& robber : world->openWorldEnvironments[static_cast<size_t>(world->envNo)].enemies) {
            float bearing = 0;
            if (robber &&
                FootPilot::Bearing(*camera, robber->transform().position() + engine::Vector3{0, 1.2f, 0},
                                   bearing) &&
                std::fabs(bearing) < 8.0f &&
                engine::Vector3::Distance(robber->transform().position(), camera->transform().position()) <
                    30.0f)
                near = true;
        }
        framed = near ? framed + 1 : 0;
    }
    looker.Release();
    engine::Input::ClearScripted();
    EXPECT_GE(framed, 20) << "a robber came into view";
    EXPECT_TRUE(session.Finish());
}

INSTANTIATE_TEST_SUITE_P(
    Environments, DocsPicturesFreeModeWave,
    ::testing::Values(WavePicture{0, "free-mode-wave.png", {3, 0.15f, 134}},
                      WavePicture{1, "free-mode-wave-car-park.png", {84, 0.15f, -56}},
                      WavePicture{2, "free-mode-wave-park.png", {3, 0.15f, 38}},
                      WavePicture{3, "free-mode-wave-back-street.png", {-120, 0.15f, 40}}),
    [](const ::testing::TestParamInfo<WavePicture>& info) { return std::to_string(info.param.env); });

// The picture of a car held in front of the player on foot, for the README:
// CONVOY_DOCS_PICTURES=docs playthrough_tests --gtest_filter='DocsPictures.FreeModeTrafficStops*'.
// The player stands in the westbound lane of Street 5, looking east at the oncoming traffic.
TEST(DocsPictures, FreeModeTrafficStopsForThePlayer) {
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "CONVOY_DOCS_PICTURES names the folder for the docs pictures";
    LevelSession session(LevelSession::Mode::Free, 1, std::string(dir) + "/free-mode-traffic-stops.png", -1, 3u);
    ASSERT_TRUE(session.started());
    session.Frame();
    auto* body = engine::FindObjectOfType<game::ArmouredGunController>();
    ASSERT_TRUE(body);
    const engine::Vector3 standAt{-96, 0.15f, 135};
    body->transform().SetPosition(standAt);
    if (auto* rb = body->GetComponent<engine::Rigidbody>()) rb->SetPosition(standAt);
    auto* camera = game::GameController::instance->fpsCamera.get();
    auto* look = camera->GetComponent<kits::fps::FirstPersonCamera>();
    ASSERT_TRUE(look);
    // A car paused on the lane within a few lengths of the player, and for a while.
    auto held = [&] {
        for (auto* car : engine::FindObjectsOfType<kits::waypoints::WaypointMover>()) {
            const engine::Vector3 p = car->transform().position();
            if (car->isPaused() && std::fabs(p.z - standAt.z) < 3 && p.x > standAt.x && p.x < standAt.x + 16)
                return true;
        }
        return false;
    };
    int heldFor = 0;
    for (int i = 0; i < 60 * 60 && heldFor < 60 * 3; ++i) {
        look->SetYawPitch(90, 4);
        session.Frame();
        heldFor = held() ? heldFor + 1 : 0;
    }
    EXPECT_GE(heldFor, 60 * 3) << "a car waits in front of the player";
    EXPECT_TRUE(session.Finish());
}

} // namespace
} // namespace playthrough
