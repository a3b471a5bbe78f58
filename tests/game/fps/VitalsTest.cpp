/*
 * Checks the player's health and what acts on it: damage, healing, regeneration, hunger, enemy
 * hits and blasts, along with the pain feedback, the health display and the aim modes. Most tests
 * set fields on the spawned player, apply an event, let time pass and read the result. The display
 * and kick maths are static functions and are tested without a world.
 */
#include "FootWorld.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "kits/weapons/Damage.h"
#include "kits/weapons/Targets.h"

using namespace foottest;

namespace {

class Vitals : public FootWorld {
protected:
    void SetUp() override {
        Ground();
        Spawn({0, 0, 0});
    }
};

// Life ends below 1 point, not at 0: 1 - 0.1 = 0.9 is already dead. Further damage must not add
// another pending death.
TEST_F(Vitals, AliveAtOneDeadBelowAndDeathAnnouncedOnce) {
    vitals->hitPoints = 1.0f;
    EXPECT_TRUE(vitals->alive());
    vitals->ApplyDamage(0.0f);
    EXPECT_EQ(vitals->pendingDeaths(), 0);
    vitals->ApplyDamage(0.1f);
    EXPECT_FALSE(vitals->alive());
    EXPECT_EQ(vitals->pendingDeaths(), 1);
    vitals->ApplyDamage(5.0f);
    EXPECT_EQ(vitals->pendingDeaths(), 1) << "a dead player is not killed again";
    EXPECT_NEAR(vitals->hitPoints, 0.9f, 1e-5f);
    // With this off, a further hit on the dead player sets the health to 0 instead of leaving it
    // at 0.9.
    vitals->showHpUnderZero = false;
    vitals->ApplyDamage(5.0f);
    EXPECT_EQ(vitals->hitPoints, 0.0f);
}

// 190 + 30 would be 220 and is held at 200. A health of 0.5 is below the 1 needed to be alive, so
// healing leaves it unchanged.
TEST_F(Vitals, HealingStopsAtTheCapAndNeverRevives) {
    vitals->hitPoints = 190.0f;
    vitals->HealPlayer(30.0f);
    EXPECT_EQ(vitals->hitPoints, 200.0f);
    vitals->hitPoints = 0.5f;
    vitals->HealPlayer(30.0f);
    EXPECT_EQ(vitals->hitPoints, 0.5f);
}

TEST_F(Vitals, RegenerationWaitsAfterDamageAndStopsAtItsCeiling) {
    vitals->regenerateHealth = true;
    vitals->hitPoints = 150.0f;
    vitals->ApplyDamage(80.0f);
    Seconds(6.5f);
    EXPECT_NEAR(vitals->hitPoints, 70.0f, 1e-3f) << "nothing within the 7 s delay";
    Seconds(3.0f);
    EXPECT_GT(vitals->hitPoints, 100.0f - 1.0f);
    EXPECT_LT(vitals->hitPoints, 101.0f) << "regeneration ends at 100 whatever the start health";
}

// The player is one of the weapons' targets: a robber's bullet and a mine's blast reach its health
// through the same damage interface as every other target; the player's own shots do not.
TEST_F(Vitals, EnemyFireAndBlastsReachThePlayerButItsOwnShotsDoNot) {
    namespace w = kits::weapons;
    GameObject* mineObject = GameObject::Create("Mine");
    mineObject->transform().SetPosition({2, 0, 0});
    mineObject->AddComponent<BoxCollider>()->SetSize({0.5f, 0.1f, 0.5f});
    auto* mine = mineObject->AddComponent<w::Mine>();
    mine->radius = 4;
    mine->blastDamage = 40;
    // Keeps the mine from going off because the player stands near it; here it must be set off by
    // the hit.
    mine->triggeredByContact = false;
    Frames(1);
    auto blow = [](float amount, bool fromPlayer) {
        w::Damage d;
        d.amount = amount;
        d.fromPlayer = fromPlayer;
        return d;
    };
    // The blast fades linearly to nothing at the radius: 2 m away would give 40 * (1 - 2 / 4) =
    // 20. The distance is measured from the player's actual position, which need not be at ground
    // level.
    const float fromMine = 40.0f * (1.0f - (player->transform().position() - Vector3{2, 0, 0}).Magnitude() / 4.0f);
    ASSERT_GT(fromMine, 5.0f) << "the player stands well inside the blast";
    struct Case {
        const char* name;
        GameObject* struck;
        bool fromPlayer;
        float lost;
    };
    // The fromPlayer mark shields the player from its own direct shot but not from the blast that
    // shot sets off, so the mine case costs health although the player fired.
    for (Case c : {Case{"own shot", player, true, 0.0f}, Case{"robber's shot", player, false, 12.0f},
                   Case{"own shot at a mine", mineObject, true, fromMine}}) {
        // Restored for each case so that every loss is measured from 100.
        vitals->hitPoints = 100.0f;
        w::DeliverHit(*c.struck, blow(12.0f, c.fromPlayer));
        EXPECT_NEAR(vitals->hitPoints, 100.0f - c.lost, 0.05f) << c.name;
    }
    vitals->hitPoints = 5.0f;
    EXPECT_TRUE(w::DeliverHit(*player, blow(12.0f, false)).killed) << "the last blow is reported as a kill";
    EXPECT_FALSE(vitals->alive());
    // The second blow finds nobody to hurt, so a dead player cannot be reported as killed twice.
    EXPECT_EQ(w::DeliverHit(*player, blow(12.0f, false)).targets, 0) << "a dead player takes no more";
}

// Halves go to the even neighbour, so 12.5 shows 12 but 13.5 shows 14. The colour has bands: no
// green at 25, the same blue at 26 and 40, and the white passed in from 41. A bar with a maximum
// of 0 is empty instead of dividing by it.
TEST(HealthDisplay, RoundsHalvesToEvenAndColoursByHealth) {
    EXPECT_EQ(game::ArmouredGunController::DisplayValue(12.5f), 12.0f);
    EXPECT_EQ(game::ArmouredGunController::DisplayValue(13.5f), 14.0f);
    const Color white = Color::White();
    EXPECT_EQ(game::ArmouredGunController::HealthColor(25.0f, white).g, 0.0f);
    EXPECT_GT(game::ArmouredGunController::HealthColor(40.0f, white).g, 0.5f);
    EXPECT_EQ(game::ArmouredGunController::HealthColor(40.0f, white).b, game::ArmouredGunController::HealthColor(26.0f, white).b);
    EXPECT_EQ(game::ArmouredGunController::HealthColor(41.0f, white).b, 1.0f);
    EXPECT_EQ(game::ArmouredGunController::BarShare(60.0f, 120.0f), 0.5f);
    EXPECT_EQ(game::ArmouredGunController::BarShare(60.0f, 0.0f), 0.0f);
}

// The results fit damage / kick amount * 0.1, so 0.008 / 0.016 * 0.1 = 0.05. The cap is 0.15, or
// 0.025 while aiming or blocked: 0.012 while aiming would give 0.075 and is held to 0.025.
TEST(PainKick, BlendFollowsTheDamageUpToItsCap) {
    struct Case {
        float damage;
        bool aiming, blocked;
        float expected;
    };
    const Case cases[] = {
        {0.008f, false, false, 0.05f}, {0.024f, false, false, 0.15f}, {50.0f, false, false, 0.15f},
        {0.012f, true, false, 0.025f}, {50.0f, false, true, 0.025f},  {0.0f, false, false, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(game::ArmouredGunController::KickBlend(c.damage, 0.016f, c.aiming, c.blocked), c.expected, 1e-5f)
            << "damage " << c.damage;
    EXPECT_EQ(game::ArmouredGunController::KickBlend(10.0f, 0.0f, false, false), 0.0f) << "no kick amount, no kick";
    // A small angle is pushed out to 50 with its sign kept and larger ones pass unchanged, so a
    // kick stays visible; 0 stays 0.
    EXPECT_EQ(game::ArmouredGunController::KickAngle(7), 50.0f);
    EXPECT_EQ(game::ArmouredGunController::KickAngle(-50), -50.0f);
    EXPECT_EQ(game::ArmouredGunController::KickAngle(0), 0.0f);
    EXPECT_EQ(game::ArmouredGunController::KickAngle(-73), -73.0f);
}

TEST_F(Vitals, AHitKicksTheViewAndStartsThePainSound) {
    vitals->painBig = Beep();
    vitals->painLittle = Beep();
    vitals->otherfx = player->AddComponent<AudioSource>();
    const size_t before = AudioSystem::Get().mixer().VoiceCount();
    vitals->ApplyDamage(20.0f);
    Frames(1);
    EXPECT_GT(AudioSystem::Get().mixer().VoiceCount(), before);
    // The kick may go either way on either axis, so the sizes are added to keep opposite signs
    // from cancelling.
    EXPECT_GT(std::fabs(look->kick().x) + std::fabs(look->kick().y), 0.0f);
}

TEST_F(Vitals, HoldZoomAimsWhileHeldAndToggleFlipsOnEachPress) {
    Seconds(1.5f);
    sights->zoomMode = game::zoomType::hold;
    Hold("Zoom");
    Seconds(1.0f);
    EXPECT_TRUE(vitals->zoomed);
    Hold("Zoom", false);
    Frames(1);
    EXPECT_FALSE(vitals->zoomed) << "hold: every release ends the aim";

    sights->zoomMode = game::zoomType::toggle;
    // One frame with the button up, so the new mode starts without a press carried over from the
    // hold test.
    Frames(1);
    Hold("Zoom");
    Seconds(1.0f);
    EXPECT_TRUE(vitals->zoomed);
    Hold("Zoom", false);
    Frames(2);
    EXPECT_TRUE(vitals->zoomed) << "toggle: a long hold does not end the aim on release";
    Press("Zoom");
    EXPECT_FALSE(vitals->zoomed);
}

// The view eases to the weapon's own field of view, so each change gets a second before it is
// read, and releasing must bring back the default.
TEST_F(Vitals, AimingNarrowsTheViewAndSlowsTheWalk) {
    Seconds(1.5f);
    Hold("Zoom");
    Seconds(1.0f);
    EXPECT_NEAR(camera->fieldOfView, weapon->zoomFOV, 1.0f);
    EXPECT_TRUE(walker->zoomSpeed);
    Hold("Zoom", false);
    Seconds(1.0f);
    EXPECT_NEAR(camera->fieldOfView, sights->defaultFov, 1.0f);
}

TEST_F(Vitals, HungerStarvesOnlyAtAFullMeter) {
    vitals->usePlayerHunger = true;
    vitals->hungerInterval = 0.1f;
    vitals->maxHungerPoints = 5.0f;
    vitals->starveInterval = 0.5f;
    const float start = vitals->hitPoints;
    // Three hunger intervals are not enough to fill a meter of 5, so no health may be lost yet.
    Seconds(0.3f);
    EXPECT_EQ(vitals->hitPoints, start);
    Seconds(1.5f);
    // By 1.8 s there have been more intervals than points, so an exact 5 shows that the meter
    // stops at its maximum.
    EXPECT_EQ(vitals->hungerPoints, 5.0f);
    EXPECT_LT(vitals->hitPoints, start);
}

} // namespace
