// The whole story from a fresh store, the way a player goes: the consent panel and the menus tapped
// on the screen, then every level that has content played by the bot that plays a level by its HUD,
// each complete screen's next button into the following level, and after the last level the menus
// once more to the level strip.

#include "StoryBot.h"
#include "app/host/Host.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/ContentLibrary.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"
#include "game/frontend/LevelMenuController.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelTask.h"
#include "game/missions/LevelsController.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace playthrough {
namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kCards = 10;

std::string ContentDir() { return (test::SourceDir() / "content").string(); }

engine::GameObject* Shown(const std::string& path) {
    engine::GameObject* o = engine::GameObject::Find(path);
    return o && o->activeInHierarchy() ? o : nullptr;
}

// The buttons a player taps in one scene, in order; each waits until it is on the screen.
struct Taps {
    std::vector<ScreenTap> taps;
    size_t next = 0;
    void Look() {
        if (next < taps.size() && taps[next].Look()) ++next;
    }
    bool done() const { return next >= taps.size(); }
};

Taps TapsFor(int scene, bool lastLevelDone) {
    std::vector<std::string> paths;
    switch (scene) {
    case 0: paths = {"Canvas/Consent/Panel/Accept"}; break;
    case 1: paths = {"Canvas/MainMenuScreen/Play"}; break;
    case 2: paths = {"Canvas/StoryMode", "Canvas/Next"}; break;
    // The strip opens on the highest unlocked card; after the last level there is nothing to play.
    case 3: if (!lastLevelDone) paths = {"Canvas/Play"}; break;
    case 4: paths = {"Canvas/WeaponShop/WS_UI/Next"}; break;
    default: break;
    }
    Taps t;
    for (const auto& p : paths)
        t.taps.emplace_back(p);
    return t;
}

// What the level strip shows of card `level` (1-based): open, or behind its lock or its unlock video.
bool CardOpen(int level) {
    engine::GameObject* card = Shown("Canvas/Levels/Content/Level " + std::to_string(level));
    if (!card) return false;
    for (int child : {2, 3})
        if (engine::Transform* cover = card->transform().GetChild(child); cover && cover->gameObject().activeSelf())
            return false;
    return true;
}

struct LevelResult {
    float finishedAt = -1;
    float limit = 0;
    int stars = -1;
    int unlockedAfter = -1;
    int tasks = -1; // the tasks the level has to play
    bool lastScreen = false, completeScreen = false;
};

TEST(StoryRun, FromAFreshStoreEveryBuiltLevelInTurnUnlocksTheNext) {
    test::TempDir prefs;
    std::vector<std::string> log;
    int listener = engine::EventLog::AddListener([&](std::string_view line) { log.emplace_back(line); });
    const int gameplay = engine::ContentLibrary(ContentDir()).SceneIndex("scenes/gameplay.json");
    ASSERT_GE(gameplay, 0);

    std::map<int, LevelResult> levels;
    std::vector<std::string> cardProblems;
    std::set<int> fromStrip, byNext; // the levels started from the strip, and by a next button
    int built = -1;                  // cards that open a level, as the level strip has it
    int finished = 0;                // the highest level finished so far
    int looks = 0;                   // times the strip was looked at
    bool lastLevelDone = false, backAtStrip = false;
    {
        app::Options options;
        options.headless = true;
        options.contentDir = ContentDir();
        options.scene = 0;
        options.prefsDir = prefs.path().string();
        options.seconds = 3600;
        app::Session session(options);
        std::string error;
        ASSERT_TRUE(session.Start(error)) << error;

        int scene = -1, playing = 0;
        Taps taps, away;
        std::unique_ptr<StoryBot> bot;
        ScreenTap next("LevelsUI/LevelCompleteScreen/Next");
        ScreenTap toMenu("LevelsUI/LastLevelCompleteScreen/MainMenu");
        bool saved = false, looked = false;
        const long maxFrames = static_cast<long>(3600 / kDt);
        for (long frame = 0; frame < maxFrames && !backAtStrip; ++frame) {
            engine::Engine& e = session.engine();
            const int now = e.activeScene().buildIndex();
            if (now != scene) {
                game::SceneController* sc = game::SceneController::instance;
                if (scene == 3 && sc) fromStrip.insert(sc->currentLevel);
                scene = now;
                taps = TapsFor(scene, lastLevelDone);
                bot.reset();
                looked = false;
                if (scene == gameplay) {
                    playing = sc ? sc->currentLevel : 0;
                    saved = false;
                    if (fromStrip.count(playing)) {
                        bot = std::make_unique<StoryBot>();
                    } else {
                        // Come by the next button: to the menus and back through the strip, to see
                        // the card it opened.
                        byNext.insert(playing);
                        away = Taps{{ScreenTap("LevelsUI/HUD/Pause"), ScreenTap("LevelsUI/PauseScreen/MainMenu")}};
                    }
                }
            }
            // The strip as a player sees it, once it has come to rest: every level finished so far
            // open, and the one after it.
            if (scene == 3 && !looked && engine::Time::TimeSinceLevelLoad() > 0.5f) {
                looked = true;
                ++looks;
                if (auto* menu = engine::FindObjectOfType<game::LevelMenuController>()) built = menu->playableCount();
                for (int card = 1; card <= kCards; ++card) {
                    const bool open = card <= std::min(finished + 1, std::max(built, 1));
                    if (CardOpen(card) != open)
                        cardProblems.push_back("after level " + std::to_string(finished) + ": card " +
                                               std::to_string(card) + (open ? " is not open" : " is open"));
                }
                if (lastLevelDone) backAtStrip = true;
            }
            if (looked || scene != 3) taps.Look();

            if (scene == gameplay && !bot) away.Look();
            if (scene == gameplay && bot) {
                auto* gc = game::GameController::instance.get();
                auto* lc = gc ? gc->m_levelController.get() : nullptr;
                LevelResult& r = levels[playing];
                if (lc && playing >= 1 && playing <= static_cast<int>(lc->levelTime.size()))
                    r.limit = lc->levelTime[static_cast<size_t>(playing - 1)];
                if (lc && r.tasks < 0 && lc->m_level.HasTasks()) {
                    r.tasks = 0;
                    for (game::LevelTask kind : lc->m_level.m_Tasks)
                        r.tasks += kind != game::LevelTask::none;
                }
                if (lc && r.finishedAt < 0 && lc->m_level.areAllTasksComplete()) {
                    r.finishedAt = engine::Time::TimeSinceLevelLoad();
                    bot->Release();
                }
                if (r.finishedAt < 0) {
                    bot->Play(engine::Time::TimeSinceLevelLoad());
                    // Not finished within its limit: the run stops here.
                    if (r.limit > 0 && engine::Time::TimeSinceLevelLoad() > r.limit + 5) {
                        ADD_FAILURE() << "level " << playing << " not finished within " << r.limit << " s while "
                                      << bot->doing();
                        break;
                    }
                }
                if (!saved && r.finishedAt >= 0 && engine::Prefs::HasKey(game::PrefKeys::StarLevel(playing))) {
                    saved = true;
                    finished = std::max(finished, playing);
                    r.stars = engine::Prefs::GetInt(game::PrefKeys::StarLevel(playing));
                    r.unlockedAfter = engine::Prefs::GetInt(game::PrefKeys::LevelsUnlocked);
                    r.lastScreen = Shown("LevelsUI/LastLevelCompleteScreen") != nullptr;
                    r.completeScreen = Shown("LevelsUI/LevelCompleteScreen") != nullptr;
                    if (playing == kCards) lastLevelDone = true;
                }
                if (saved) {
                    if (playing < built) {
                        next.Look();
                    } else if (lastLevelDone) {
                        toMenu.Look();
                    } else {
                        break; // the last built level is done; the rest are still to come
                    }
                }
            }
            if (!session.Frame(kDt)) break;
        }
        engine::Input::ClearScripted();
    }
    engine::EventLog::RemoveListener(listener);
    if (std::getenv("PLAYTHROUGH_LOG"))
        for (const auto& l : log)
            std::printf("%s\n", l.c_str());

    ASSERT_GE(built, 1) << "the level strip was never reached";
    for (const auto& p : cardProblems)
        ADD_FAILURE() << p;
    // Once before each level, and once more after the last.
    EXPECT_EQ(looks, built + (built == kCards ? 1 : 0));
    for (int level = 1; level <= built; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_TRUE(levels.count(level)) << "never reached";
        const LevelResult& r = levels[level];
        ASSERT_GE(r.finishedAt, 0);
        // A card that leads to a level with nothing to play is an empty slot, not a level.
        EXPECT_GE(r.tasks, 1) << "the level has no task";
        std::printf("level %d: finished after %.1f s of %.0f s, %d stars\n", level, r.finishedAt, r.limit, r.stars);
        EXPECT_GE(r.stars, 2) << "finished after " << r.finishedAt << " s of " << r.limit;
        // The level before it led here with its next button.
        if (level > 1) {
            EXPECT_TRUE(byNext.count(level));
        }
        // The card after it opens, except after the last, which raises nothing and has a screen of its own.
        EXPECT_EQ(r.unlockedAfter, std::min(level + 1, kCards));
        EXPECT_EQ(r.lastScreen, level == kCards);
        EXPECT_EQ(r.completeScreen, level != kCards);
    }
    if (built == kCards) {
        EXPECT_TRUE(lastLevelDone);
        EXPECT_TRUE(backAtStrip) << "the last-level screen's menu button did not lead back to the level strip";
    }
}

} // namespace
} // namespace playthrough
