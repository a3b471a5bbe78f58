/*
 * Plays free mode for a long simulated time and checks that memory and object counts level off and
 * that positions stay finite. Each pass of the outer loop plays one minute of frames, then takes
 * one sample and writes it as a CSV row. The sample at minute 2 is the baseline for the checks at
 * the end, so a one-minute run tests only the positions.
 */
#include "LevelSession.h"
#include "ShooterPilot.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "game/world/OpenWorldController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace playthrough {
namespace {

// The second field of statm is the resident size in pages; with 4096-byte pages, 25000 of them
// make 100000 KB. If the file cannot be read the result is 0, and a baseline of 0 skips the growth
// checks.
long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The screens a fallen player meets: turn the video down, then start again.
void AnswerTheScreens() {
    // The button's event is invoked directly, with no pointer input; a screen that is not found is
    // passed over.
    for (const char* path : {"LevelsUI/BulletRewardedVideoScreen/Close", "LevelsUI/GameOverScreen/Restart"})
        if (engine::GameObject* o = engine::GameObject::Find(path))
            if (auto* button = o->GetComponentInChildren<engine::Button>()) button->onClick.Invoke();
}

// Free mode played by the shooting bot for CONVOY_SOAK_MINUTES simulated minutes at a fixed step, as
// fast as the machine goes, sampling memory and live counts every simulated minute into
// CONVOY_SOAK_CSV. tools/soak-free-mode.py runs it and plots the samples.
TEST(Soak, FreeModeStaysFlat) {
    const char* minutesText = std::getenv("CONVOY_SOAK_MINUTES");
    if (!minutesText) GTEST_SKIP() << "CONVOY_SOAK_MINUTES sets the length of the soak";
    // Text that is not a number reads as 0 and is raised to one minute.
    const int minutes = std::max(1, std::atoi(minutesText));
    const char* csvPath = std::getenv("CONVOY_SOAK_CSV");
    std::ofstream csv(csvPath ? csvPath : "free-mode-soak.csv");
    csv << "minute,rss_kb,objects,bodies,agents,wave,robbers_down,nan_transforms\n";

    // The same run every time unless CONVOY_SOAK_SEED asks for another.
    const char* seedText = std::getenv("CONVOY_SOAK_SEED");
    const uint32_t seed = seedText ? static_cast<uint32_t>(std::strtoul(seedText, nullptr, 10)) : 1u;
    LevelSession session(LevelSession::Mode::Free, 1, {}, -1, seed);
    ASSERT_TRUE(session.started());
    ShooterPilot shooter;
    int worstNan = 0;
    long firstRss = 0, lastRss = 0;
    size_t firstObjects = 0, peakObjects = 0;
    for (int minute = 0; minute <= minutes; ++minute) {
        // Minute 0 plays no frames, so the first row shows the state right after the start.
        if (minute > 0)
            for (int f = 0; f < 60 * 60; ++f) {
                shooter.Fight();
                // Twice per simulated second is enough to get a fallen player going again.
                if (f % 30 == 0) AnswerTheScreens();
                session.Frame();
            }
        engine::Engine& e = engine::Engine::Current();
        int nan = 0;
        for (const auto& obj : e.objects()) {
            const engine::Vector3 p = obj->transform().position();
            // An object counts once however many of its coordinates are bad, and infinities count
            // as well as NaN.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) ++nan;
        }
        worstNan = std::max(worstNan, nan);
        auto* world = engine::FindObjectOfType<game::OpenWorldController>();
        lastRss = ResidentKb();
        // Taken after two minutes of play, so that what the start and early play allocate is not
        // counted as growth.
        if (minute == 2) {
            firstRss = lastRss;
            firstObjects = e.objects().size();
        }
        if (minute >= 2) peakObjects = std::max(peakObjects, e.objects().size());
        csv << minute << ',' << lastRss << ',' << e.objects().size() << ','
            << engine::FindObjectsOfType<engine::Rigidbody>(true).size() << ','
            << engine::FindObjectsOfType<engine::NavMeshAgent>(true).size() << ',' << (world ? world->wave() : 0) << ','
            << (world ? world->robbersDown() : 0) << ',' << nan << '\n';
        // Flushed row by row so the samples so far survive a run that crashes or is stopped.
        csv.flush();
    }
    shooter.Release();
    engine::Input::ClearScripted();
    EXPECT_EQ(worstNan, 0) << "no transform holds NaN";
    if (firstRss > 0) {
        // Memory is judged by the last sample, with 64 MB of slack, but objects by their peak:
        // from 1000 at the baseline, a single sample of 1100 fails.
        EXPECT_LT(lastRss, firstRss + 64 * 1024) << "memory stays flat after the first waves";
        EXPECT_LT(peakObjects, firstObjects + firstObjects / 10) << "so do the live objects";
    }
}

} // namespace
} // namespace playthrough
