#include "LevelRun.h"
#include "LevelSession.h"
#include "ShooterPilot.h"
#include "engine/core/EventLog.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace playthrough {
namespace {

// Level 8 from a player's seat: the fly-through over the robbery plays by itself, then a shooter who
// only turns toward what it sees (with a reaction delay) and taps FIRE stops the robbers at the
// bank and, handed the launcher, blows up the getaway van at the roadblock, inside three-star time.
TEST(RocketLevel, AfterTheFlyThroughTheShooterStopsTheRobbersAndRocketsTheGetawayVan) {
    ShooterPilot shooter;
    float flyThroughEnded = -1, fightEnded = -1;
    int listener = engine::EventLog::AddListener([&](std::string_view line) {
        const float now = engine::Time::TimeSinceLevelLoad();
        if (line.find("Level 8/A-CameraViewTask = false") != std::string_view::npos) flyThroughEnded = now;
        if (line.find("Level 8/B-ShootingTask = false") != std::string_view::npos) fightEnded = now;
    });
    bool shotDuringFlyThrough = false;
    LevelRun r = PlayLevel(8, 120.0f, [&](float now) {
        shooter.Fight();
        if (flyThroughEnded < 0 && now > 0.5f && engine::Input::GetButton("Fire")) shotDuringFlyThrough = true;
    });
    engine::EventLog::RemoveListener(listener);
    ASSERT_GE(r.finishedAt, 0) << "level 8 not finished: " << r.where << "; the event log ended with:" << r.Tail();
    EXPECT_TRUE(r.complete);
    EXPECT_FALSE(shotDuringFlyThrough) << "nothing to shoot while the camera flies";
    // Each task's end, in order: the fly-through, the robbers at the bank, the van.
    EXPECT_GT(flyThroughEnded, 5.0f) << "the fly-through is watched, not skipped";
    EXPECT_GT(fightEnded, flyThroughEnded);
    EXPECT_GT(r.finishedAt, fightEnded);
    EXPECT_TRUE(r.Has("Level 8/C-ShootingTask-Rocket = false")) << r.Tail();
    int down = 0;
    for (const auto& l : r.lines)
        down += l.find("robber down GameController/Levels/Level 8/") != std::string::npos;
    EXPECT_EQ(down, 3) << r.Tail();
    // Three stars: more than three quarters of the level's 225 s left.
    EXPECT_LT(r.finishedAt, 225.0f * 0.25f);
    EXPECT_TRUE(r.Has("pref StarLevel8 = 3")) << r.Tail();
    std::printf("level 8: fly-through %.1f s, robbers down at %.1f s, van destroyed at %.1f s\n", flyThroughEnded,
                fightEnded, r.finishedAt);
    r.PrintIfAsked();
}

// The fly-through over the robbery for the README: past the bank, the getaway van driving off
// toward the roadblock under the helicopter. Run with CONVOY_DOCS_PICTURES=<folder>; skipped
// otherwise.
TEST(DocsPictures, LevelEightFlyThrough) {
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    constexpr long long kFrame = 330;
    PlayLevel(8, kFrame * 1.0f / 60 + 0.1f, [](float) {}, std::string(dir) + "/fly-through.png", kFrame);
}

// The rocket striking the getaway van, a moment after the hit, for the README.
TEST(DocsPictures, LevelEightRocketHit) {
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    ShooterPilot shooter;
    double struck = -1;
    int listener = engine::EventLog::AddListener([&](std::string_view line) {
        if (struck < 0 && line.find("rocket struck Getaway Van") != std::string_view::npos)
            struck = engine::Time::TimeSinceLevelLoad();
    });
    {
        LevelSession run(8, std::string(dir) + "/rocket-hit.png");
        ASSERT_TRUE(run.started());
        for (int frame = 0; frame < 60 * 90; ++frame) {
            if (struck >= 0 && engine::Time::TimeSinceLevelLoad() > struck + 0.25) break;
            shooter.Fight();
            run.Frame();
        }
        engine::Input::ClearScripted();
        EXPECT_TRUE(run.Finish());
    }
    engine::EventLog::RemoveListener(listener);
    EXPECT_GE(struck, 0) << "the rocket never struck the van";
}

} // namespace
} // namespace playthrough
