#include "Autopilot.h"
#include "app/host/Host.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/Timer.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace playthrough {
namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kGameplay = 6;

std::string ContentDir() { return (test::SourceDir() / "content").string(); }
std::string Script(const std::string& name) { return test::Fixture("frontend/scripts/" + name).string(); }

// The event log of a run, with the frame each line was written in.
struct Log {
    struct Line {
        long frame;
        std::string text;
    };
    std::vector<Line> lines;
    long Frame(const std::string& pattern) const {
        std::regex re(pattern);
        for (const auto& l : lines)
            if (std::regex_match(l.text, re)) return l.frame;
        return -1;
    }
    bool Has(const std::string& pattern) const { return Frame(pattern) >= 0; }
    std::string Captured(const std::string& pattern) const {
        std::regex re(pattern);
        std::smatch m;
        for (const auto& l : lines)
            if (std::regex_match(l.text, m, re)) return m[1].str();
        return {};
    }
    std::string Dump() const {
        std::string out;
        for (const auto& l : lines)
            out += std::to_string(l.frame) + "  " + l.text + "\n";
        return out;
    }
};

engine::GameObject* Find(const std::string& path) {
    engine::GameObject* o = engine::GameObject::Find(path);
    return o && o->activeInHierarchy() ? o : nullptr;
}

// From build index 0 with an empty store: the consent panel, the menus as a player taps them, level
// 1 driven to the end by the autopilot, then the complete screen's next-level button through the
// loading scene to level 2.
TEST(MenusToLevelTwo, AFirstStartPlaysLevelOneAndMovesOnToLevelTwo) {
    test::TempDir prefs;
    Log log;
    long frame = 0;
    int listener = engine::EventLog::AddListener([&](std::string_view line) {
        log.lines.push_back({frame, std::string(line)});
    });
    {
        app::Options options;
        options.headless = true;
        options.contentDir = ContentDir();
        options.scene = 0;
        options.prefsDir = prefs.path().string();
        options.scriptFile = Script("menus-to-gameplay.json");
        options.seconds = 600; // the script only takes the menus; the run goes on after it
        app::Session session(options);
        std::string error;
        ASSERT_TRUE(session.Start(error)) << error;
        Autopilot pilot(RoadMap::Load(ContentDir() + "/templates/town/town-layout.json"));

        enum class Stage { Menus, Level1, Complete, Level2 } stage = Stage::Menus;
        long completeAt = -1;
        for (; frame < 600 * 60 && stage != Stage::Level2; ++frame) {
            engine::Engine& e = session.engine();
            bool inGameplay = e.activeScene().buildIndex() == kGameplay;
            if (stage == Stage::Menus && inGameplay && Find("GameController/Levels/Level 1"))
                stage = Stage::Level1;
            if (stage == Stage::Level1) {
                auto* gc = game::GameController::instance.get();
                auto* levels = gc ? gc->m_levelController.get() : nullptr;
                if (levels && levels->m_level.areAllTasksComplete()) {
                    pilot.Release();
                    stage = Stage::Complete;
                } else {
                    pilot.Drive();
                }
            }
            // The stars have played and the progress is saved: take the next-level button.
            if (stage == Stage::Complete && log.Has("pref PlayerCash = [0-9]+")) {
                if (completeAt < 0) completeAt = frame;
                if (frame - completeAt == 120)
                    if (engine::GameObject* next = Find("LevelsUI/LevelCompleteScreen/Next"))
                        next->GetComponent<engine::Button>()->Press();
            }
            if (stage == Stage::Complete && inGameplay && Find("GameController/Levels/Level 2"))
                stage = Stage::Level2;
            if (!session.Frame(kDt)) break;
        }
        for (const auto& p : pilot.problems())
            ADD_FAILURE() << p;
        EXPECT_EQ(session.ExitCode(), 0);
        EXPECT_EQ(stage, Stage::Level2) << log.Dump();
    }
    engine::EventLog::RemoveListener(listener);

    // The panel waited for the accept; the main menu came 8 s after it.
    long accept = log.Frame("call Canvas/Consent/Panel/Accept Button.Press\\(\\)");
    long menu = log.Frame("scene 1 mainmenu loaded");
    ASSERT_GT(accept, 0);
    EXPECT_GE(accept * kDt, 3.0 - kDt);
    EXPECT_NEAR((menu - accept) * kDt, 8.0, 2 * kDt);
    // Play, story mode, level 1, a gun, next: one build index at a time, then the loading scene.
    long last = menu;
    for (const char* scene :
         {"scene 2 modeselection loaded", "scene 3 levelselection loaded", "scene 4 weaponshop loaded",
          "scene 5 loading loaded", "scene 6 gameplay loaded"}) {
        long at = log.Frame(scene);
        EXPECT_GT(at, last) << scene;
        last = at;
    }
    EXPECT_TRUE(log.Has("loading 0%"));
    EXPECT_TRUE(log.Has("weapon shop: cash 0, gun 1 selected, owned 0 1"));
    // Level 1 finished and saved.
    EXPECT_TRUE(log.Has("active LevelsUI/LevelCompleteScreen = true"));
    EXPECT_TRUE(log.Has("pref LevelsUnlocked = 2"));
    EXPECT_TRUE(log.Has("pref StarLevel1 = 3"));
    EXPECT_TRUE(log.Has("pref PlayerCash = 5000"));
    // The next-level button went back one index to the loading scene, which loaded level 2.
    long press = log.Frame("scene 5 loading loaded");
    std::vector<long> loads;
    for (const auto& l : log.lines)
        if (l.text == "scene 5 loading loaded" || l.text == "scene 6 gameplay loaded")
            loads.push_back(l.frame);
    ASSERT_EQ(loads.size(), 4u) << log.Dump();
    std::printf("menus from frame %ld, level 1 on at %ld and saved at %ld, level 2 on at %ld\n", menu, loads[1],
                log.Frame("pref PlayerCash = 5000"), loads[3]);
    EXPECT_GT(loads[2], log.Frame("pref PlayerCash = 5000"));
    EXPECT_GT(log.Frame("active GameController/Levels/Level 2 = true"), loads[3]);
    EXPECT_GT(press, 0);

    // A second start on the same store, as its own process: no consent panel, level 2 unlocked, the
    // cash in the shop, the stars and best time of level 1 on its card.
    std::string best = game::Timer::FormatTime(std::stoi(log.Captured("pref levelTimeValue1 = ([0-9]+)")));
    std::filesystem::path convoy = test::BinaryDir() / "app/convoy";
    ASSERT_TRUE(std::filesystem::exists(convoy)) << convoy;
    std::string out;
    int code =
        test::RunCommand(convoy.string() + " --headless --content " + ContentDir() + " --prefs " +
                             prefs.path().string() + " --script " + Script("check-progress.json") + " --log",
                         out);
    ASSERT_EQ(code, 0) << out;
    auto has = [&](const std::string& text) { return out.find("  " + text + "\n") != std::string::npos; };
    EXPECT_TRUE(has("active Canvas/Consent/Panel = false")) << out;
    EXPECT_FALSE(has("pref UserConsent = 1")) << out;
    EXPECT_TRUE(has("level menu: 2 of 10 unlocked, level 2 best --:-- stars 0 playable")) << out;
    EXPECT_TRUE(has("level menu: 2 of 10 unlocked, level 1 best " + best + " stars 3 playable")) << out;
    EXPECT_TRUE(has("weapon shop: cash 5000, gun 0 selected, owned 0 1")) << out;
}

} // namespace
} // namespace playthrough
