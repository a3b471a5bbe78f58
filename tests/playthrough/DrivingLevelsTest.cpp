#include "Autopilot.h"
#include "HumanDriver.h"
#include "app/host/Host.h"
#include "app/host/Screenshot.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/serialize/ContentLibrary.h"
#include "game/core/SceneController.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/world/PlayerController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "kits/vehicle/VehicleCameraController.h"
#include "kits/vehicle/VehicleViewConfig.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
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

// What the event log said about one play of a level.
struct Result {
    std::vector<std::string> lines;
    bool completeScreen = false;
    std::optional<int> stars, bestTime, cash, unlocked;
    float limit = 0;
    float finishedAt = -1;
    // Where the player was when the run ended, for a level that was not finished.
    std::string where;
};

std::optional<int> PrefValue(const std::string& line, const std::string& key) {
    std::smatch m;
    std::regex re("pref " + key + " = (-?[0-9]+)");
    if (std::regex_search(line, m, re)) return std::stoi(m[1]);
    return std::nullopt;
}

// Who plays: called before every frame with the game time, and once to let go of everything.
struct Driver {
    std::function<void(double)> drive;
    std::function<void()> release;
};

// How to play a level: at `fps` frames per second, by `driver` (the autopilot when unset). With
// `screenshot`, the frame `atFrame` is drawn offscreen and written there (pictures for the docs).
// `watch` looks at the game after every frame; with `stopAt` the run ends at that game time.
struct PlayRun {
    std::string screenshot;
    long long atFrame = -1;
    Driver driver;
    double fps = 60;
    std::function<void(double)> watch;
    double stopAt = -1;
};

// Plays one story level from the start of the gameplay scene, as chosen in the menus.
Result Play(int level, PlayRun run = {}) {
    Driver driver = run.driver;
    const double fps = run.fps;
    Result r;
    const int scene = GameplayIndex();
    EXPECT_GE(scene, 0) << "scenes/gameplay.json is not in the build order";
    if (scene < 0) return r;
    test::TempDir prefs;
    app::Options options;
    options.headless = true;
    options.contentDir = ContentDir();
    options.scene = scene;
    options.prefsDir = prefs.path().string();
    options.screenshotFile = run.screenshot;
    options.screenshotFrame = run.atFrame;
    int listener = engine::EventLog::AddListener([&](std::string_view line) {
        std::string l(line);
        r.lines.push_back(l);
        if (l.find("active LevelsUI/LevelCompleteScreen = true") != std::string::npos ||
            l.find("active LevelsUI/LastLevelCompleteScreen = true") != std::string::npos)
            r.completeScreen = true;
        const std::string n = std::to_string(level);
        if (auto v = PrefValue(l, "StarLevel" + n)) r.stars = v;
        if (auto v = PrefValue(l, "levelTimeValue" + n)) r.bestTime = v;
        if (auto v = PrefValue(l, "PlayerCash")) r.cash = v;
        if (auto v = PrefValue(l, "LevelsUnlocked")) r.unlocked = v;
    });
    {
        app::Session session(options);
        session.BeforeFirstScene([level](engine::Engine&) {
            auto* carried = engine::GameObject::Create("SceneController");
            auto* sc = carried->AddComponent<game::SceneController>();
            sc->currentLevel = level;
            sc->mainMenuSceneNo = 1;
        });
        std::string error;
        EXPECT_TRUE(session.Start(error)) << error;
        app::ScreenshotTaker shot(session);
        if (shot.wanted()) shot.UseOffscreenGl();
        Autopilot pilot(RoadMap::Load(ContentDir() + "/templates/town/town-layout.json"));
        EXPECT_FALSE(pilot.problems().size());
        if (!driver.drive) driver = {[&](double) { pilot.Drive(); }, [&] { pilot.Release(); }};
        const double dt = 1.0 / fps;
        session.Frame(dt);
        auto* gc = game::GameController::instance.get();
        auto* levels = gc ? gc->m_levelController.get() : nullptr;
        EXPECT_NE(levels, nullptr);
        if (levels && level <= static_cast<int>(levels->levelTime.size()))
            r.limit = levels->levelTime[level - 1];
        for (int frame = 0; frame < static_cast<int>((r.limit + 15) / dt) && !r.cash; ++frame) {
            if (r.finishedAt < 0 && levels && levels->m_level.areAllTasksComplete()) {
                r.finishedAt = engine::Time::TimeSinceLevelLoad();
                driver.release();
            }
            if (r.finishedAt < 0) driver.drive(engine::Time::TimeSinceLevelLoad());
            shot.AfterFrame();
            if (std::getenv("PLAYTHROUGH_TRACE") && frame % 30 == 0 && gc && gc->m_playerController)
                if (engine::GameObject* player = gc->m_playerController->m_player()) {
                    engine::Vector3 p = player->transform().position();
                    std::printf("t=%.1f %s (%.1f, %.2f, %.1f) yaw %.0f\n", frame * dt,
                                player->name().c_str(), p.x, p.y, p.z, player->transform().eulerAngles().y);
                }
            session.Frame(dt);
            if (run.watch) run.watch(engine::Time::TimeSinceLevelLoad());
            if (run.stopAt >= 0 && engine::Time::TimeSinceLevelLoad() >= run.stopAt - 1e-6) break;
        }
        for (const auto& p : pilot.problems())
            ADD_FAILURE() << p;
        if (r.finishedAt < 0 && gc && gc->m_playerController)
            if (engine::GameObject* player = gc->m_playerController->m_player()) {
                engine::Vector3 p = player->transform().position();
                engine::GameObject* task = levels ? levels->getCurrentTask() : nullptr;
                r.where = player->name() + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                          std::to_string(p.z) + ") heading " +
                          std::to_string(player->transform().eulerAngles().y) + " in " +
                          (task ? task->Path() : std::string("no task"));
            }
        // Two more seconds: the completion writes come after the screen, the stars after them.
        for (int frame = 0; frame < static_cast<int>(2 * fps); ++frame) {
            session.Frame(dt);
            shot.AfterFrame();
        }
        EXPECT_TRUE(shot.Finish());
    }
    engine::EventLog::RemoveListener(listener);
    return r;
}

class DrivingLevels : public ::testing::TestWithParam<int> {};

TEST_P(DrivingLevels, TheAutopilotFinishesWithThreeStarsAndTheProgressIsSaved) {
    const int level = GetParam();
    Result r = Play(level);
    ASSERT_GT(r.limit, 0);
    if (r.finishedAt < 0) {
        if (const char* dump = std::getenv("PLAYTHROUGH_LOG")) {
            std::FILE* f = std::fopen(dump, "w");
            for (const auto& l : r.lines)
                std::fprintf(f, "%s\n", l.c_str());
            std::fclose(f);
        }
        std::string tail;
        for (size_t i = r.lines.size() > 12 ? r.lines.size() - 12 : 0; i < r.lines.size(); ++i)
            tail += "\n  " + r.lines[i];
        FAIL() << "level " << level << " not finished within " << r.limit << " s: " << r.where
               << "; the event log ended with:" << tail;
    }
    std::printf("level %d: finished after %.1f s of %.0f s\n", level, r.finishedAt, r.limit);
    EXPECT_LT(r.finishedAt, r.limit);
    EXPECT_TRUE(r.completeScreen);
    ASSERT_TRUE(r.stars.has_value());
    // A good driver keeps every star; the limits leave an average one two.
    EXPECT_EQ(*r.stars, 3) << "finished after " << r.finishedAt << " s of " << r.limit;
    ASSERT_TRUE(r.bestTime.has_value());
    // Recorded when the complete screen opens, up to the sequencer's wait after the last task.
    EXPECT_GE(*r.bestTime, static_cast<int>(r.finishedAt));
    EXPECT_LE(*r.bestTime, r.finishedAt + 3);
    ASSERT_TRUE(r.cash.has_value());
    EXPECT_EQ(*r.cash, 5000);
    ASSERT_TRUE(r.unlocked.has_value());
    EXPECT_EQ(*r.unlocked, level + 1);
}

struct HumanRun {
    int level;
    double fps;
};
void PrintTo(const HumanRun& r, std::ostream* os) { *os << "level " << r.level << " at " << r.fps << " fps"; }

class HumanDrivingLevels : public ::testing::TestWithParam<HumanRun> {};

TEST_P(HumanDrivingLevels, AKeyboardDriverFollowingTheHudFinishesWithTwoStars) {
    const auto [level, fps] = GetParam();
    HumanDriver human;
    PlayRun run;
    run.driver = {[&](double now) { human.Drive(now); }, [&] { human.Release(); }};
    run.fps = fps;
    // The follow camera stays out of the buildings and trees all along the route.
    std::string inside;
    run.watch = [&](double now) {
        auto* gc = game::GameController::instance.get();
        auto* cam = gc ? gc->vehicleCamera.get() : nullptr;
        if (!cam || !cam->gameObject().activeInHierarchy() || !inside.empty()) return;
        const engine::Vector3 p = cam->transform().position();
        for (engine::Collider* c :
             engine::Physics::OverlapSphere(p, 0.1f, engine::LayerMask::All(), engine::QueryTriggerInteraction::Ignore))
            inside = "at " + std::to_string(now) + " s the camera at (" + std::to_string(p.x) + ", " +
                     std::to_string(p.y) + ", " + std::to_string(p.z) + ") is inside " + c->gameObject().Path();
    };
    Result r = Play(level, run);
    EXPECT_EQ(inside, "");
    human.Release();
    ASSERT_GT(r.limit, 0);
    ASSERT_GE(r.finishedAt, 0) << "level " << level << " at " << fps << " fps not finished within " << r.limit
                               << " s: " << r.where;
    std::printf("level %d at %.0f fps: the keyboard driver finished after %.1f s of %.0f s\n", level, fps,
                r.finishedAt, r.limit);
    EXPECT_TRUE(r.completeScreen);
    ASSERT_TRUE(r.stars.has_value());
    EXPECT_GE(*r.stars, 2) << "finished after " << r.finishedAt << " s of " << r.limit;
}

// Where the follow camera is after the keyboard driver's first `seconds` of level 1 at `fps`.
engine::Vector3 CameraAfter(double fps, double seconds) {
    HumanDriver human;
    PlayRun run;
    run.driver = {[&](double now) { human.Drive(now); }, [&] { human.Release(); }};
    run.fps = fps;
    run.stopAt = seconds;
    engine::Vector3 at;
    run.watch = [&](double) {
        if (auto* gc = game::GameController::instance.get())
            if (auto* cam = gc->vehicleCamera.get()) at = cam->transform().position();
    };
    Play(1, run);
    human.Release();
    return at;
}

TEST(FollowCamera, StandsInTheSamePlaceAtTheSameGameTimeAt30_60And144Fps) {
    // Through the first checkpoint at speed: the camera trails the van the same way at any rate.
    const engine::Vector3 at60 = CameraAfter(60, 6.0);
    for (double fps : {30.0, 144.0}) {
        const engine::Vector3 p = CameraAfter(fps, 6.0);
        EXPECT_LT((p - at60).Magnitude(), 0.5f) << fps << " fps: (" << p.x << ", " << p.y << ", " << p.z
                                                << ") against (" << at60.x << ", " << at60.y << ", " << at60.z
                                                << ") at 60 fps";
    }
}

INSTANTIATE_TEST_SUITE_P(Story, HumanDrivingLevels,
                         ::testing::Values(HumanRun{1, 30}, HumanRun{1, 60}, HumanRun{2, 30}, HumanRun{2, 60},
                                           HumanRun{3, 30}, HumanRun{3, 60}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level) + "At" +
                                    std::to_string(static_cast<int>(info.param.fps)) + "Fps";
                         });

INSTANTIATE_TEST_SUITE_P(Story, DrivingLevels, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// Writes the pictures of the README: the driving view of level 1 and its complete screen. Run with
// CONVOY_DOCS_PICTURES=<folder>; skipped otherwise.
TEST(DocsPictures, DrivingViewAndLevelComplete) {
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    PlayRun view;
    view.screenshot = std::string(dir) + "/driving-view.png";
    view.atFrame = 420;
    Result drive = Play(1, view);
    ASSERT_GE(drive.finishedAt, 0);
    // The last frame of the run: the complete screen with its stars shown.
    PlayRun end;
    end.screenshot = std::string(dir) + "/level-complete.png";
    Result complete = Play(1, end);
    EXPECT_TRUE(complete.completeScreen);
}

// Writes the new side of the README's before and after pictures: levels 1, 2 (at night) and 3 (at
// dusk) with the van at its start, the objective card up. Run with CONVOY_DOCS_PICTURES=<folder>;
// skipped otherwise.
TEST(DocsPictures, LevelOpeningsByDayAtNightAndAtDusk) {
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    for (int level : {1, 2, 3}) {
        PlayRun run;
        run.screenshot = std::string(dir) + "/level-" + std::to_string(level) + "-opening.png";
        run.atFrame = 90;
        run.stopAt = 1.6;
        run.driver = {[](double) {}, [] {}};
        Play(level, run);
        EXPECT_TRUE(std::filesystem::exists(run.screenshot)) << run.screenshot;
    }
}

} // namespace
} // namespace playthrough
