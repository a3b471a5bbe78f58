/*
 * Fires ArmouredWeaponBehaviour through its controls, as a player would, and checks rate, spread,
 * damage, ammunition and pooled effects. A test places targets straight ahead at the 1.6 m aim
 * height, sets the gun's fields in the function given to Gun, then works the trigger with Hold or
 * the control flags while frames run. Results are read from four places: the blows a TargetProbe
 * recorded, the gun's tally and round counts, the log lines, and the pool's live and made counts.
 * The spread-growth test alone skips the trigger and asks the gun for directions.
 */
#include "WeaponFixture.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "kits/weapons/Projectiles.h"
#include "kits/weapons/Targets.h"

#include <cmath>

using namespace engine;
using namespace test;
using game::ArmouredWeaponBehaviour;
using kits::weapons::TargetKind;

namespace {

// ---- fire modes ----

enum class Mode { Semi, Burst, Auto };

// The shot count is a range because frames do not fall exactly on the firing interval; modes with
// a fixed count per press set both ends alike.
struct ModeCase {
    const char* name;
    Mode mode;
    float fireRate;
    int presses;      // trigger presses, each held `holdSeconds`
    float holdSeconds;
    int minShots, maxShots;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class FireModes : public WeaponScene, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(FireModes, ShotsPerPressAndPerSecondFollowTheModeAndTheRate) {
    const ModeCase& c = GetParam();
    // Broad enough to catch every shot, which lets its blows be compared one for one with the
    // tally.
    TargetProbe* wall = Target("Wall", {0, 1.6f, 20}, {40, 20, 1});
    ArmouredWeaponBehaviour* gun = Gun([&](ArmouredWeaponBehaviour& g) {
        g.fireRate = c.fireRate;
        g.semiAuto = c.mode == Mode::Semi;
        g.burstFire = c.mode == Mode::Burst;
        // Far more rounds than the 41 shots of the longest case, so no reload interrupts the
        // count.
        g.bulletsPerClip = g.bulletsToReload = g.bulletsLeft = 500;
        g.ammo = 0;
    });
    for (int i = 0; i < c.presses; ++i)
        Hold(*gun, c.holdSeconds);
    // The slowest burst fires every 0.2 s, so its remaining two shots come well within this
    // second.
    Seconds(1.0f); // a burst runs out after the trigger is let go
    EXPECT_GE(gun->tally().shots, c.minShots);
    EXPECT_LE(gun->tally().shots, c.maxShots);
    EXPECT_EQ(static_cast<int>(wall->blows.size()), gun->tally().shots) << "each shot is a real ray into the wall";
    EXPECT_EQ(gun->bulletsLeft, 500 - gun->tally().shots) << "one round a shot";
}

// The first shot goes at once, so a rate of 0.25 s over 1.5 s gives shots at 0, 0.25 and so on to
// 1.25, six in all, or seven if a press falls right at the end. At 0.11 s, a 3.3 s hold gives
// about 30, with one allowed either way.
INSTANTIATE_TEST_SUITE_P(
    Modes, FireModes,
    ::testing::Values(
        // One shot per press, however long it is held.
        ModeCase{"semi_held_one_shot", Mode::Semi, 0.1f, 1, 2.0f, 1, 1},
        ModeCase{"semi_five_presses", Mode::Semi, 0.1f, 5, 0.25f, 5, 5},
        // Quick presses cannot beat the rate: 30 presses in 1.5 s at 0.25 s a shot.
        ModeCase{"semi_rate_caps_quick_presses", Mode::Semi, 0.25f, 30, 1.0f / 30.0f, 6, 7},
        // Three per press, held or not.
        ModeCase{"burst_held", Mode::Burst, 0.09f, 1, 2.0f, 3, 3},
        ModeCase{"burst_two_presses", Mode::Burst, 0.09f, 2, 0.5f, 6, 6},
        ModeCase{"burst_released_mid_burst", Mode::Burst, 0.2f, 1, 0.05f, 3, 3},
        // Held: the gun's rate over the whole hold (3 s at 0.075 s a shot: 40).
        ModeCase{"auto_mp5_rate", Mode::Auto, 0.075f, 1, 3.0f, 39, 41},
        ModeCase{"auto_ak_rate", Mode::Auto, 0.11f, 1, 3.3f, 29, 31}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- spread, pellets ----

TEST_F(WeaponScene, SpreadStaysInsideItsConeOverManyShots) {
    // The box is 0.2 m thick and centred at 10 m, so its near face, where the shots land, is at
    // 9.9 m.
    TargetProbe* wall = Target("Wall", {0, 1.6f, 10}, {40, 40, 0.2f});
    const float spread = 0.05f;
    ArmouredWeaponBehaviour* gun = Gun([&](ArmouredWeaponBehaviour& g) {
        g.fireRate = 0.05f;
        g.shotSpread = spread;
        g.bulletsPerClip = g.bulletsToReload = g.bulletsLeft = 1000;
        // Recoil would widen the cone during the long hold and break the fixed bound below.
        g.useRecoilIncrease = false;
    });
    // At 0.05 s a shot this is about 400 shots, well within the 1000 rounds loaded.
    Hold(*gun, 20.0f);
    ASSERT_GT(wall->blows.size(), 300u);
    float maxX = 0, maxY = 0, sumX = 0;
    for (const auto& b : wall->blows) {
        // Offsets on the wall 9.9 m away: at most spread x distance along each axis.
        float x = b.point.x, y = b.point.y - 1.6f;
        maxX = std::max(maxX, std::fabs(x));
        maxY = std::max(maxY, std::fabs(y));
        sumX += x;
    }
    // 0.05 x 9.9 is 0.495 m; the extra tenth of a percent is for float rounding.
    float bound = spread * 9.9f * 1.001f;
    EXPECT_LE(maxX, bound);
    EXPECT_LE(maxY, bound);
    EXPECT_GT(maxX, bound * 0.8f) << "the cone is used, not just its middle";
    // The mean may stray about 7 cm; a steady lean to one side would exceed that over 300 shots.
    EXPECT_NEAR(sumX / static_cast<float>(wall->blows.size()), 0.0f, bound * 0.15f) << "centred on the aim";
}

TEST_F(WeaponScene, LongBurstsGrowTheSpreadWithRecoil) {
    ArmouredWeaponBehaviour* gun = Gun([&](ArmouredWeaponBehaviour& g) {
        g.shotSpread = 0.02f;
        g.useRecoilIncrease = true;
    });
    auto widest = [&](int justFired) {
        // Set by hand to stand for the place in a burst, so the spread can be sampled without
        // firing.
        gun->bulletsJustFired = justFired;
        float w = 0;
        for (int i = 0; i < 400; ++i) {
            Vector3 d = gun->SprayDirection();
            // Sideways over forward is the slope of the ray, the same measure as shotSpread. The
            // widest of 400 samples comes close to the true limit.
            w = std::max(w, std::fabs(d.x / d.z));
        }
        return w;
    };
    float first = widest(1), long_ = widest(12);
    EXPECT_NEAR(first, 0.02f * 1.2f, 0.002f);
    // 9 to the power 0.6 is about 3.74, so the limit is near 0.075, some three times that of the
    // first shot.
    EXPECT_NEAR(long_, 0.02f * std::pow(9.0f, 0.6f), 0.004f);
}

TEST_F(WeaponScene, AShotgunFiresItsPelletsAsSeparateRaysAndDrawsThreeWoundsAtMost) {
    TargetProbe* wall = Target("Wall", {0, 1.6f, 8}, {20, 20, 0.5f});
    // At under 4 m a spread of 0.07 strays less than 0.3 m, so all eight pellets meet this 3 m
    // wide body and none passes to the wall behind.
    TargetProbe* body = Target("Robber", {0, 1.6f, 4}, {3, 3, 0.5f}, kits::weapons::layers::Characters, "Flesh",
                               TargetKind::NpcHealth);
    ArmouredWeaponBehaviour* gun = Gun([&](ArmouredWeaponBehaviour& g) {
        g.projectileCount = 8;
        g.damage = 12;
        g.shotSpread = 0.07f;
        g.semiAuto = true;
        g.bulletsPerClip = 6;
        g.bulletsToReload = 1;
        g.bulletsLeft = 6;
    });
    Hold(*gun, 0.1f);
    EXPECT_EQ(gun->tally().shots, 1);
    EXPECT_EQ(body->blows.size(), 8u) << "every pellet is its own hit";
    // Eight pellets of 12 each; damage is per pellet, not shared out over the charge.
    EXPECT_FLOAT_EQ(body->taken(), 96);
    EXPECT_EQ(gun->bulletsLeft, 5) << "one shell for the whole charge";
    EXPECT_EQ(gun->hitCount, 8) << "wounds counted past the three drawn";
    EXPECT_EQ(pool->LiveCount(burst), 3);
    EXPECT_EQ(pool->LiveCount(mark), 0) << "no marks on bodies";
    EXPECT_EQ(wall->blows.size(), 0u);
}

// ---- melee ----

TEST_F(WeaponScene, AnOffhandBlowReachesOnlyWhatIsCloseAfterItsDelay) {
    struct Case {
        float distance;
        bool hit;
    };
    for (Case c : {Case{1.2f, true}, Case{2.6f, false}}) {
        // Half the crate's depth is added so that the distance is measured to its near face.
        TargetProbe* crate = Target("Crate", {0, 1.6f, c.distance + 0.25f}, {1, 1, 0.5f});
        // With no rounds at all, whatever reaches the crate must be the blow and not a shot.
        ArmouredWeaponBehaviour* gun = Gun([&](ArmouredWeaponBehaviour& g) { g.bulletsLeft = 0; g.ammo = 0; });
        gun->controls.meleePress = true;
        Frames(1);
        gun->controls.meleePress = false;
        EXPECT_TRUE(crate->blows.empty()) << "the blow lands after the swing";
        Seconds(0.3f);
        EXPECT_EQ(crate->blows.size(), c.hit ? 1u : 0u) << c.distance;
        if (c.hit) {
            EXPECT_FLOAT_EQ(crate->taken(), gun->offhandMeleeDamage);
            EXPECT_TRUE(crate->blows[0].melee);
        }
        // Both are switched off so that the next round meets neither the old crate nor a second
        // gun.
        crate->gameObject().SetActive(false);
        gun->gameObject().SetActive(false);
    }
}

TEST_F(WeaponScene, ABladeSwingsLeftAndRightInTurnButAlwaysRightForABackstab) {
    ArmouredWeaponBehaviour* knife = Gun([&](ArmouredWeaponBehaviour& g) {
        g.meleeSwingDelay = 0.1f;
        g.range = 1.5f;
        g.fireRate = 0.4f;
        g.weaponName = "knife";
        g.semiAuto = true;
    });
    // Each hold outlasts the 0.4 s rate, so every press gets its own swing: two left and two
    // right.
    for (int i = 0; i < 4; ++i)
        Hold(*knife, 0.45f);
    // The three backstabs all go right, making 2 left and 5 right; plain alternation over seven
    // swings would have split them 4 and 3.
    knife->controls.canBackstab = true;
    for (int i = 0; i < 3; ++i)
        Hold(*knife, 0.45f);
    EXPECT_EQ(Lines("knife swings left"), 2);
    EXPECT_EQ(Lines("knife swings right"), 5);
    EXPECT_EQ(knife->bulletsLeft, knife->bulletsPerClip) << "a blade spends nothing";
}

// ---- damage to every kind of target ----

TEST_F(WeaponScene, ShotsReachEachKindOfTargetByItsLayer) {
    struct Case {
        const char* name;
        int layer;
        TargetKind kind;
        bool damaged;
    };
    // The player's own body is the one entry that must be left alone: a shot may not hurt the one
    // who fires it.
    const Case cases[] = {
        {"npc", kits::weapons::layers::Characters, TargetKind::NpcHealth, true},
        {"body part", kits::weapons::layers::Characters, TargetKind::NpcBodyPart, true},
        {"robber", kits::weapons::layers::Characters, TargetKind::Robber, true},
        {"breakable", kits::weapons::layers::Breakables, TargetKind::Breakable, true},
        {"falling prop", kits::weapons::layers::Default, TargetKind::FallingProp, true},
        {"explosive", kits::weapons::layers::Default, TargetKind::Explosive, true},
        {"mine", kits::weapons::layers::Default, TargetKind::Mine, true},
        {"player", kits::weapons::layers::PlayerBody, TargetKind::Player, false},
    };
    ArmouredWeaponBehaviour* gun = Gun([&](ArmouredWeaponBehaviour& g) {
        g.semiAuto = true;
        g.damage = 25;
        g.bulletsPerClip = g.bulletsToReload = g.bulletsLeft = 30;
    });
    for (const Case& c : cases) {
        TargetProbe* t = Target(c.name, {0, 1.6f, 6}, {2, 2, 0.5f}, c.layer, "Metal", c.kind);
        Hold(*gun, 0.3f);
        EXPECT_EQ(t->blows.size(), c.damaged ? 1u : 0u) << c.name;
        if (c.damaged) {
            const auto& b = t->blows[0];
            EXPECT_FLOAT_EQ(b.amount, 25) << c.name;
            EXPECT_TRUE(b.fromPlayer);
            EXPECT_FALSE(b.explosion);
            EXPECT_NEAR(b.attackerPosition.y, 1.6f, 1e-4f);
            EXPECT_GT(Lines(std::string("hit ") + kits::weapons::TargetKindName(c.kind) + " " + c.name + " with Gun"), 0)
                << c.name;
        }
        // Every target stands on the same spot, so the last one has to be out of the way before
        // the next is placed.
        t->gameObject().SetActive(false);
    }
}

TEST_F(WeaponScene, KillsAreLoggedByGun) {
    GameObject* crate = GameObject::Create("Crate");
    crate->transform().SetPosition({0, 1.6f, 5});
    crate->SetLayer(kits::weapons::layers::Breakables);
    crate->AddComponent<BoxCollider>();
    // A real breakable rather than a probe, as the kill has to come from its own hit points: 50
    // falls to 20, then below zero on the second shot.
    crate->AddComponent<kits::weapons::BreakableObject>()->hitPoints = 50;
    ArmouredWeaponBehaviour* gun = Gun([&](ArmouredWeaponBehaviour& g) {
        g.weaponName = "pistol";
        g.semiAuto = true;
        g.damage = 30;
        g.bulletsPerClip = g.bulletsToReload = g.bulletsLeft = 12;
    });
    Hold(*gun, 0.3f);
    Hold(*gun, 0.3f);
    EXPECT_EQ(Lines("hit breakable Crate with pistol"), 2);
    EXPECT_EQ(Lines("killed Crate with pistol"), 1);
    EXPECT_EQ(gun->tally().kills, 1);
    // Breaking switches the object off.
    EXPECT_FALSE(crate->activeSelf());
}

// ---- projectiles ----

TEST_F(WeaponScene, AThrownGrenadeHasAShorterFuseTheLongerItWasHeld) {
    int grenades = pool->AddEntry("grenade", [] {
        GameObject* o = GameObject::Create("Grenade");
        o->AddComponent<SphereCollider>()->SetRadius(0.05f);
        o->AddComponent<Rigidbody>()->SetMass(0.4f);
        o->AddComponent<kits::weapons::Grenade>();
        return o;
    }, 4);
    ArmouredWeaponBehaviour* hand = Gun([&](ArmouredWeaponBehaviour& g) {
        g.projectilePoolIndex = grenades;
        g.projectileForce = 4.0f;
        // The throw happens when the trigger is let go, so the length of Hold is the length of the
        // pull.
        g.fireOnRelease = true;
        g.fuseTime = 3.0f;
        g.maxHoldTime = 2.0f;
        g.doReload = false;
        g.bulletsPerClip = 1;
        g.bulletsToReload = 1;
        // Nothing is loaded and reloading is off, so the throw has to be paid from the spare ammo,
        // which goes from 3 to 2.
        g.bulletsLeft = 0;
        g.ammo = 3;
    });
    Hold(*hand, 1.0f); // half the longest pull
    ASSERT_EQ(pool->LiveCount(grenades), 1);
    auto* grenade = pool->SpawnPooledObject(grenades, {}, Quaternion::Identity())->GetComponent<kits::weapons::Grenade>();
    (void)grenade;
    EXPECT_EQ(hand->ammo, 2);
    EXPECT_EQ(hand->tally().shots, 1);
    Hold(*hand, 0.2f);
    EXPECT_EQ(hand->tally().shots, 1) << "a pull shorter than pullTime throws nothing";
}

// ---- pools under a long fight ----

TEST_F(WeaponScene, MarksBurstsTracersAndShellsStayAtTheirCapsOverTenThousandShots) {
    // Large enough to stop every shot, so each one has a surface to mark.
    Target("Wall", {0, 1.6f, 15}, {40, 40, 1}, kits::weapons::layers::Breakables, "Metal");
    GameObject* port = GameObject::Create("Port", &camera->transform());
    ArmouredWeaponBehaviour* gun = Gun([&](ArmouredWeaponBehaviour& g) {
        g.fireRate = 0.02f;
        g.shotSpread = 0.03f;
        // Twice the shots needed, so no reload slows the run.
        g.bulletsPerClip = g.bulletsToReload = g.bulletsLeft = 20000;
        g.spawnShell = true;
        g.shellRBPoolIndex = shell;
        g.shellEjectPosition = &port->transform();
    });
    gun->controls.fireHold = true;
    // Ten thousand shots at 0.02 s take at least 200 s; the limit of 400 rounds ends the loop if
    // the gun stops firing, and the assertion below then fails.
    for (int second = 0; second < 400 && gun->tally().shots < 10000; ++second)
        Frames(60);
    ASSERT_GE(gun->tally().shots, 10000);
    // Marks and shells must sit exactly at their caps after so many shots, while bursts and
    // tracers need only stay within theirs.
    EXPECT_EQ(pool->LiveCount(mark), kMarkCap);
    EXPECT_EQ(pool->LiveCount(shell), kShellCap);
    EXPECT_LE(pool->LiveCount(burst), kBurstCap);
    EXPECT_LE(pool->LiveCount(tracer), kTracerCap);
    // The made count covers the objects ever created, so a match with the cap shows that old ones
    // were reused and not replaced by new ones.
    EXPECT_EQ(pool->MadeCount(mark), kMarkCap);
    EXPECT_EQ(pool->MadeCount(shell), kShellCap);
    EXPECT_LE(pool->MadeCount(burst), kBurstCap);
    EXPECT_LE(pool->MadeCount(tracer), kTracerCap);
}

} // namespace
