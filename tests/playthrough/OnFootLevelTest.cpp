#include "Autopilot.h"
#include "FootPilot.h"
#include "LevelRun.h"
#include "LevelSession.h"
#include "ShooterPilot.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/fps/ArmouredGunController.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/world/PlayerController.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace playthrough {
namespace {

std::string ContentDir() { return LevelSession::ContentDir(); }

// With keys and mouse, and with the on-screen stick and look pad.
class OnFootLevel4 : public ::testing::TestWithParam<bool> {};

TEST_P(OnFootLevel4, DrivesToTheBankGetsOutAndWalksToTheVaultDoor) {
    Autopilot driver(RoadMap::Load(ContentDir() + "/templates/town/town-layout.json"));
    FootPilot walker;
    walker.touch = GetParam();
    LevelRun r = PlayLevel(4, 140.0f, [&](float) {
        driver.Drive();
        walker.Walk();
    });
    EXPECT_TRUE(r.walked) << "the player never got out of the van";
    ASSERT_GE(r.finishedAt, 0) << "level 4 not finished: " << r.where << "; the event log ended with:" << r.Tail();
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.Has("Level 4/B-PlayerMoveTask = true"));
    EXPECT_TRUE(r.Has("Bank Man: takes the cash bag")) << "the bank man waiting at the vault door" << r.Tail();
    std::printf("level 4 (%s): finished after %.1f s\n", walker.touch ? "touch" : "keys", r.finishedAt);
    r.PrintIfAsked();
}

INSTANTIATE_TEST_SUITE_P(Story, OnFootLevel4, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Touch") : std::string("Keys"); });

// Level 5: on foot at the bank door against four robbers; a bot that only turns the look toward
// the robbers it sees and holds the fire button stops them all.
TEST(ShootingLevel, TheShooterStopsTheRobbersAtTheBank) {
    ShooterPilot shooter;
    LevelRun r = PlayLevel(5, 120.0f, [&](float) { shooter.Fight(); });
    ASSERT_GE(r.finishedAt, 0) << "level 5 not finished: " << r.where << "; the event log ended with:" << r.Tail();
    EXPECT_TRUE(r.complete);
    int down = 0;
    for (const auto& l : r.lines)
        down += l.find("robber down") != std::string::npos;
    EXPECT_EQ(down, 4) << r.Tail();
    std::printf("level 5: finished after %.1f s\n", r.finishedAt);
    r.PrintIfAsked();
}

// Level 9: the parachute lands the player in the park, where three robbers guard the hostages. The
// same shooting bot stops them through the look axes and the fire button; the freed hostages run to
// the jeep and it drives them away. No hostage may be hit, and it must keep three stars.
TEST(RescueLevel, TheParachuteLandsTheShooterWhoFreesTheHostages) {
    ShooterPilot shooter;
    LevelRun r = PlayLevel(9, 120.0f, [&](float) { shooter.Fight(); });
    ASSERT_GE(r.finishedAt, 0) << "level 9 not finished: " << r.where << "; the event log ended with:" << r.Tail();
    EXPECT_TRUE(r.complete);
    for (const char* end : {"Level 9/A-CameraViewTask Parachute = false", "Level 9/B-ShootingTask Hostages = false",
                            "hostages in the jeep", "the jeep has driven the hostages away"})
        EXPECT_TRUE(r.Has(end)) << end << r.Tail();
    EXPECT_FALSE(r.Has("hostage killed")) << r.Tail();
    EXPECT_TRUE(r.Has("pref StarLevel9 = 3")) << r.Tail();
    std::printf("level 9: finished after %.1f s\n", r.finishedAt);
    r.PrintIfAsked();
}

// Writes the pictures of level 9: the glide, the landing, the hostages running to the jeep and the
// jeep driving them off. A first run finds the frame the rescue starts on; each picture is then
// a run of its own up to its frame. Run with CONVOY_DOCS_PICTURES=<folder>; skipped otherwise.
TEST(DocsPictures, ParachuteAndHostageRescue) {
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    long long rescueAt = -1, frame = 0;
    {
        ShooterPilot shooter;
        PlayLevel(9, 60.0f, [&](float) {
            shooter.Fight();
            ++frame;
            game::GameController* gc = game::GameController::instance;
            engine::GameObject* task = gc && gc->m_levelController ? gc->m_levelController->getCurrentTask() : nullptr;
            if (rescueAt < 0 && task && task->name().find("Rescue") != std::string::npos) rescueAt = frame;
        });
    }
    ASSERT_GE(rescueAt, 0) << "the rescue never started";
    const struct {
        const char* file;
        long long frame;
    } pictures[] = {{"parachute-glide.png", 150},
                    {"parachute-landing.png", 330},
                    {"hostage-rescue-run.png", rescueAt + 240},
                    {"hostage-rescue-jeep.png", rescueAt + 480}};
    for (const auto& p : pictures) {
        ShooterPilot shooter;
        PlayLevel(9, static_cast<float>(p.frame) * static_cast<float>(LevelSession::kDt) + 0.5f,
             [&](float) { shooter.Fight(); }, std::string(dir) + "/" + p.file, p.frame);
    }
}

// Gunfire that takes all the player's health: the player goes down, the health offer opens, and the
// reward puts the player back on its feet with 200.
TEST(OnFootLevel, DeathOpensTheHealthOfferAndTheRewardRevives) {
    Autopilot driver(RoadMap::Load(ContentDir() + "/templates/town/town-layout.json"));
    float onFootAt = -1.0f;
    bool shot = false, rewarded = false;
    game::ArmouredGunController* player = nullptr;
    LevelRun r = PlayLevel(4, 45.0f, [&](float) {
        // The offer pauses the game: this player's clock is the real one.
        const float now = engine::Time::UnscaledTime();
        driver.Drive();
        game::GameController* gc = game::GameController::instance;
        if (!gc || !gc->m_playerController || !gc->m_playerController->isPlayerEqualTo(game::PlayerName::FPS)) return;
        if (onFootAt < 0) onFootAt = now;
        engine::GameObject* body = game::PlayerController::FirstPersonPlayerObject(*gc->m_playerController->current());
        player = body ? body->GetComponent<game::ArmouredGunController>() : nullptr;
        if (!player) return;
        if (!shot && now > onFootAt + 1.0f) {
            player->ApplyDamage(player->hitPoints + 5.0f);
            shot = true;
        }
        if (shot && !rewarded && now > onFootAt + 6.0f) {
            EXPECT_FALSE(player->alive());
            if (game::LevelsUIManager* ui = game::LevelsUIManager::instance) ui->GetHealthReward();
            rewarded = true;
            EXPECT_EQ(player->hitPoints, 200.0f);
        }
    });
    ASSERT_TRUE(shot) << r.Tail();
    EXPECT_TRUE(r.Has("player died")) << r.Tail();
    EXPECT_TRUE(r.Has("BulletRewardedVideoScreen = true")) << r.Tail();
    EXPECT_TRUE(r.Has("health 200 of 130")) << r.Tail();
}

// Writes the on-foot pictures of the README: the first-person view with the HUD, and aiming down the
// sights, a few seconds into the walk to the vault door (the drive is skipped: drawing every frame
// offscreen is slow). Run with CONVOY_DOCS_PICTURES=<folder>; skipped otherwise.
TEST(DocsPictures, OnFootViewAndAiming) {
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    auto steering = [](bool aim) {
        auto walker = std::make_shared<FootPilot>();
        auto skipped = std::make_shared<bool>(false);
        return [=](float now) {
            game::GameController* gc = game::GameController::instance;
            if (!*skipped && gc && gc->m_levelController) {
                gc->m_levelController->ChangeTask();
                *skipped = true;
            }
            // A moment to look at the forecourt, then on toward the door.
            if (now < 1.0f) return;
            walker->Walk();
            engine::Input::SetButton("Zoom", aim);
        };
    };
    constexpr long long kFrame = 200;
    LevelRun view = PlayLevel(4, 4.0f, steering(false), std::string(dir) + "/on-foot-view.png", kFrame);
    EXPECT_TRUE(view.walked);
    LevelRun aiming = PlayLevel(4, 4.0f, steering(true), std::string(dir) + "/on-foot-aiming.png", kFrame);
    EXPECT_TRUE(aiming.walked);
}

} // namespace
} // namespace playthrough
