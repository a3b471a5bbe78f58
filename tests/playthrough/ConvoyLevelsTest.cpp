// The convoy levels played headless: a short drive into the hand-over, the FIGHT button of the
// robbers-attack pop-up tapped as a player taps it, then the battle from the armoured van's roof,
// aimed with the look axes and fired with the fire button, and in level 7 a walk with the money bag.

#include "Autopilot.h"
#include "FootPilot.h"
#include "LevelRun.h"
#include "LevelSession.h"
#include "ShooterPilot.h"
#include "StoryBot.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/world/PlayerController.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace playthrough {
namespace {

struct ConvoyRun : RunLog {
    float finishedAt = -1;
    bool onRoof = false;
    float onRoofAt = -1;
    int stars = -1;
    std::string where;
};

// Plays story level `level`; `steer` works the controls before every frame. With `picture`, the run
// ends when `stop` says so (given the seconds since the level loaded) and its last frame is written
// there.
ConvoyRun Play(int level, float seconds, const std::function<void(double)>& steer, const std::string& picture = {},
               const std::function<bool(const ConvoyRun&, float)>& stop = {}) {
    ConvoyRun r;
    const std::regex stars("pref StarLevel" + std::to_string(level) + " = ([0-9]+)");
    int listener = engine::EventLog::AddListener([&](std::string_view line) {
        r.lines.emplace_back(line);
        std::smatch m;
        if (std::regex_search(r.lines.back(), m, stars)) r.stars = std::stoi(m[1]);
    });
    {
        LevelSession run(level, picture);
        run.Frame();
        game::GameController* gc = run.gameController();
        game::LevelsController* levels = run.levels();
        for (int frame = 0; run.started() && frame < static_cast<int>(seconds / LevelSession::kDt); ++frame) {
            const float now = engine::Time::TimeSinceLevelLoad();
            if (r.finishedAt < 0 && levels && levels->m_level.areAllTasksComplete()) r.finishedAt = now;
            if (gc && gc->m_playerController && gc->m_playerController->isPlayerEqualTo(game::PlayerName::FPS2))
                if (!r.onRoof) r.onRoof = true, r.onRoofAt = now;
            if (r.finishedAt < 0) steer(engine::Time::UnscaledTime());
            run.Frame();
            if (r.finishedAt >= 0 && r.stars >= 0) break;
            if (stop && stop(r, now)) break;
        }
        if (r.finishedAt < 0) r.where = PlayerWhereabouts(gc, levels);
        engine::Input::ClearScripted();
        EXPECT_TRUE(run.Finish());
    }
    engine::EventLog::RemoveListener(listener);
    return r;
}

// The level 6 player: drives the van until the hand-over, taps FIGHT, then shoots from the roof.
class RoofPlayer {
public:
    void Play() {
        game::GameController* gc = game::GameController::instance;
        game::PlayerController* players = gc ? gc->m_playerController.get() : nullptr;
        const bool inVan = players && players->isPlayerEqualTo(game::PlayerName::ArmouredBankVan) &&
                           players->m_player() && players->m_player()->activeInHierarchy();
        if (inVan) {
            driver_.Drive();
        } else if (driving_) {
            driver_.Release();
            driving_ = false;
        }
        fight_.Look();
        shooter_.Fight();
    }

private:
    Autopilot driver_{RoadMap::Load(LevelSession::ContentDir() + "/templates/town/town-layout.json")};
    ScreenTap fight_{"LevelsUI/AttackPopUp/Fight", 0.6, 21};
    ShooterPilot shooter_;
    bool driving_ = true;
};

// Level 6: the armoured van drives off, the robbers' cars come after it, and the player shoots them
// all down from the roof.
TEST(ConvoyLevel, TheShooterOnTheRoofStopsEveryRobbersCar) {
    RoofPlayer player;
    ConvoyRun r = Play(6, 150.0f, [&](double) { player.Play(); });
    EXPECT_TRUE(r.onRoof) << "the shooter never got onto the van's roof" << r.Tail();
    ASSERT_GE(r.finishedAt, 0) << "level 6 not finished: " << r.where << "; the event log ended with:" << r.Tail();
    EXPECT_EQ(r.Count("robber down"), 3) << r.Tail();
    EXPECT_EQ(r.stars, 3) << "finished after " << r.finishedAt << " s";
    std::printf("level 6: finished after %.1f s, %d stars\n", r.finishedAt, r.stars);
    r.PrintIfAsked();
}

// Level 7: the drive to the pick-up, the battle from the roof once the robbers come, then on foot
// with the money bag to the vault door. Each part is played only with its own controls.
TEST(ConvoyLevel, DrivesToThePickUpFightsOffTheRobbersAndCarriesTheCashIn) {
    Autopilot driver(RoadMap::Load(LevelSession::ContentDir() + "/templates/town/town-layout.json"));
    ScreenTap fight("LevelsUI/AttackPopUp/Fight", 0.6, 21);
    ShooterPilot shooter;
    FootPilot walker;
    enum class Part { Driving, Roof, OnFoot } part = Part::Driving;
    bool walked = false;
    ConvoyRun r = Play(7, 210.0f, [&](double) {
        game::GameController* gc = game::GameController::instance;
        game::PlayerController* players = gc ? gc->m_playerController.get() : nullptr;
        engine::GameObject* player = players ? players->m_player() : nullptr;
        const bool shown = player && player->activeInHierarchy();
        const bool inVan = shown && players->isPlayerEqualTo(game::PlayerName::ArmouredBankVan);
        const bool onFoot = shown && players->isPlayerEqualTo(game::PlayerName::FPS);
        if (part == Part::Driving && !inVan && players && players->isPlayerEqualTo(game::PlayerName::FPS2)) {
            driver.Release();
            part = Part::Roof;
        }
        if (part == Part::Roof && onFoot) {
            shooter.Release();
            part = Part::OnFoot;
        }
        switch (part) {
        case Part::Driving:
            if (inVan) driver.Drive();
            fight.Look();
            break;
        case Part::Roof:
            fight.Look();
            shooter.Fight();
            break;
        case Part::OnFoot:
            walked = true;
            walker.Walk();
            break;
        }
    });
    EXPECT_TRUE(r.onRoof) << "the shooter never got onto the van's roof" << r.Tail();
    EXPECT_TRUE(walked) << "the player never got off the roof" << r.Tail();
    ASSERT_GE(r.finishedAt, 0) << "level 7 not finished: " << r.where << "; the event log ended with:" << r.Tail();
    EXPECT_EQ(r.Count("robber down"), 3) << r.Tail();
    EXPECT_EQ(r.Count("Level 7/C-PlayerMoveTask = true"), 1) << r.Tail();
    EXPECT_EQ(r.stars, 3) << "finished after " << r.finishedAt << " s";
    std::printf("level 7: finished after %.1f s, %d stars\n", r.finishedAt, r.stars);
    r.PrintIfAsked();
}

// The pictures of the battles for the docs: the convoy battle from the van's roof and the shooting
// task at the bank. Run with CONVOY_DOCS_PICTURES=<folder>; skipped otherwise.
const char* PictureFolder() { return std::getenv("CONVOY_DOCS_PICTURES"); }

constexpr float kRagdollPictureDelay = 0.5f; // seconds into the fall
constexpr float kPictureDistance = 6.0f;     // metres from the falling robber

TEST(DocsPictures, ConvoyBattleFromTheRoof) {
    if (!PictureFolder()) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    RoofPlayer player;
    ConvoyRun r = Play(
        6, 60.0f, [&](double) { player.Play(); }, std::string(PictureFolder()) + "/convoy-battle-roof.png",
        // A few seconds into the fight: the robbers' cars are close and firing.
        [](const ConvoyRun& run, float now) { return run.onRoof && now > run.onRoofAt + 7.0f; });
    EXPECT_TRUE(r.onRoof);
}

TEST(DocsPictures, ShootingTask) {
    if (!PictureFolder()) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    ShooterPilot shooter;
    Play(5, 60.0f, [&](double) { shooter.Fight(); }, std::string(PictureFolder()) + "/shooting-task.png",
         [](const ConvoyRun&, float now) { return now > 4.0f; });
}

// Level 5's robbers in front of the bank door are partly ragdolls: the picture is taken a moment
// after the first of them is shot, while his limp figure falls. The fight is played through the
// controls; for the picture alone the player is then set down a few metres from him, so that the
// fall fills the view (the player's look keeps him left of the gun).
TEST(DocsPictures, RagdollFalling) {
    if (!PictureFolder()) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    ShooterPilot shooter;
    float downAt = -1;
    std::string fallen;
    bool placed = false;
    ConvoyRun r = Play(
        5, 60.0f,
        [&](double) {
            if (downAt < 0) return shooter.Fight();
            shooter.Release();
            if (placed) return;
            placed = true;
            game::GameController* gc = game::GameController::instance;
            engine::GameObject* player =
                gc && gc->m_playerController ? gc->m_playerController->m_player() : nullptr;
            engine::GameObject* robber = engine::GameObject::Find(fallen);
            if (!player || !robber) return;
            const engine::Vector3 at = robber->transform().position();
            engine::Vector3 back = player->transform().position() - at;
            back.y = 0;
            back = back.Normalized();
            const engine::Quaternion facing = engine::Quaternion::LookRotation(-back);
            player->transform().SetPosition(at + back * kPictureDistance);
            player->transform().SetRotation(facing);
        },
        std::string(PictureFolder()) + "/ragdoll-falling.png",
        [&](const ConvoyRun& run, float now) {
            for (const char* name : {"Robber 2", "Robber 4"}) {
                const std::string path =
                    std::string("GameController/Levels/Level 5/A-ShootingTask/Robbers/") + name;
                if (downAt < 0 && run.Count("robber down " + path) > 0) {
                    downAt = now;
                    fallen = path;
                }
            }
            return downAt >= 0 && now > downAt + kRagdollPictureDelay;
        });
    EXPECT_GE(downAt, 0) << "no ragdoll robber was shot" << r.Tail();
    EXPECT_TRUE(placed);
}

} // namespace
} // namespace playthrough
