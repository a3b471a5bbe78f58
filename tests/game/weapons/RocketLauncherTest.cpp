/*
 * Plays rocket tasks with the shipped player and checks which gun he holds, whether a round shows
 * in the tube and whether the target burns. SetUp loads the player and the ammo counter from the
 * content folder and builds the HUD, floor and target in code. A test then starts a task, fires
 * through the global Input state and runs simulated seconds. The HUD's rocketIndex and the
 * switcher's weaponOrder must agree, since the launcher is looked up by that slot. The waits leave
 * time for the launcher to come out, the rocket to fly and the gun to be handed back.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/ReadContext.h"
#include "engine/ui/Text.h"
#include "game/fps/ArmouredGunController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/ResetBlink.h"
#include "game/missions/ShootingTaskController.h"
#include "game/weapons/AmmoCounter.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "game/weapons/ExplosiveObject.h"
#include "kits/weapons/ObjectPool.h"
#include "kits/weapons/WeaponSwitcher.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr double kDt = 1.0 / 60.0;

// The shipped on-foot player with its arsenal, a level HUD with its blink panel, and a rocket
// task's target: a van on the rocket-target layer straight ahead.
class RocketLauncher : public ::testing::Test {
protected:
    // Declared before the engine, so it is destroyed after it: the preferences folder outlasts the
    // engine.
    test::TempDir prefs;
    Engine engine;
    GameObject* fps = nullptr;
    game::LevelsUIManager* hud = nullptr;
    GameObject* blink = nullptr;
    GameObject* flames = nullptr;
    kits::weapons::WeaponSwitcher* switcher = nullptr;
    game::ArmouredGunController* gunner = nullptr;
    game::AmmoCounter* counter = nullptr;

    RocketLauncher() {
        Prefs::Open(prefs.path());
        // Set in the constructor because SetUp loads its templates through
        // ContentLibrary::Current().
        engine.SetSceneSource(std::make_unique<ContentLibrary>(test::SourceDir() / "content"));
    }
    // The button and the preferences are reached through static calls, not through the fixture, so
    // they are put back here for the next test.
    ~RocketLauncher() override {
        Input::SetButton("Fire", false);
        Prefs::Close();
    }

    void SetUp() override {
        std::vector<std::string> errors;
        ReadContext ctx("test", &errors, ContentLibrary::Current());
        Template player = ContentLibrary::Current()->LoadTemplate("templates/fps/player.json", ctx);
        ASSERT_TRUE(player && errors.empty());
        fps = Instantiate(player, {0, 0, 0}, Quaternion::Identity());
        ASSERT_NE(fps, nullptr);
        Template readout = ContentLibrary::Current()->LoadTemplate("templates/hud/ammo-counter.json", ctx);
        ASSERT_TRUE(readout && errors.empty());
        counter = Instantiate(readout, {}, Quaternion::Identity())->GetComponent<game::AmmoCounter>();
        ASSERT_NE(counter, nullptr);
        GameObject* floor = GameObject::Create("Floor");
        // The box is 1 high and centred at -0.5, which puts its top at y = 0, where the player
        // stands.
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({100, 1, 100});

        GameObject* ui = GameObject::Create("HUD");
        blink = GameObject::Create("Blink", &ui->transform());
        auto* reset = blink->AddComponent<game::ResetBlink>();
        // Starts hidden, so finding it active later means that a task has ended.
        blink->SetActive(false);
        // The HUD is off while its manager is added, so that blinkPanel is set before the manager
        // starts up.
        ui->SetActive(false);
        hud = ui->AddComponent<game::LevelsUIManager>();
        hud->blinkPanel = reset;
        ui->SetActive(true);

        GameObject* van = GameObject::Create("Getaway Van");
        van->SetLayer(23);
        van->transform().SetPosition({0, 1, 30});
        van->AddComponent<BoxCollider>()->SetSize({3, 2, 5});
        GameObject* fire = GameObject::Create("Fire", &van->transform());
        // The crash controller is given the parent Fire, while the tests look at this child, which
        // begins switched off. An active Flames therefore means that the target was hit.
        flames = GameObject::Create("Flames", &fire->transform());
        flames->SetActive(false);
        van->AddComponent<game::CrashController>()->fire = fire;
        van->AddComponent<game::DestroyWithRocketLauncher>();

        Seconds(0.5);
        switcher = fps->GetComponentInChildren<kits::weapons::WeaponSwitcher>(true);
        gunner = fps->GetComponentInChildren<game::ArmouredGunController>(true);
        ASSERT_TRUE(switcher && gunner);
    }

    // Rounds to the nearest whole frame, so 0.1 s is 6 frames and not 5 after a floating-point
    // shortfall.
    void Seconds(double s) { engine.RunFrames(static_cast<int>(s / kDt + 0.5), kDt); }
    // The fire button, pressed and let go as a thumb does.
    void Tap() {
        Input::SetButton("Fire", true);
        Seconds(0.1);
        Input::SetButton("Fire", false);
    }
    // The task object is activated only once its controller is attached. Activation is what starts
    // the task, so the HUD and the target must exist by then.
    void StartTask() {
        GameObject* task = GameObject::Create("Rocket Task");
        task->SetActive(false);
        task->AddComponent<game::RocketTaskController>();
        task->SetActive(true);
    }
    // Returns null when the HUD's slot lies outside the arsenal, so a wrong index shows up as a
    // failed check and not as a read past the list.
    GameObject* Launcher() const {
        int slot = hud->rocketIndex;
        return slot >= 0 && slot < switcher->weaponCount()
                   ? switcher->weaponOrder[static_cast<size_t>(slot)].get()
                   : nullptr;
    }
    // The target moved behind the player, so a rocket misses, and the task under way: the launcher's
    // parts, null when it is not in the arsenal.
    std::pair<game::RocketConfig*, game::ArmouredWeaponBehaviour*> LauncherAimedAway() {
        // Climbs from Flames to Fire to the van and moves the van from z = 30 to z = -30.
        flames->transform().parent()->parent()->SetPosition({0, 1, -30});
        StartTask();
        // Time for the launcher to be taken out, so that a tap right after this call fires.
        Seconds(1.5);
        GameObject* launcher = Launcher();
        if (!launcher) return {nullptr, nullptr};
        return {launcher->GetComponent<game::RocketConfig>(),
                launcher->GetComponent<game::ArmouredWeaponBehaviour>()};
    }
};

TEST_F(RocketLauncher, ATaskHandsItOverItsRocketDownsTheTargetAndTheGunComesBack) {
    // A slot other than the launcher's, so that the check at the end can tell a restored gun from
    // one that was never changed.
    hud->SelectWeapon(3); // the shotgun in hand
    Seconds(0.5);
    StartTask();
    // Kept short: the hand-over must already have happened, although the launcher is not yet ready
    // to fire.
    Seconds(0.1);
    GameObject* launcher = Launcher();
    ASSERT_NE(launcher, nullptr) << "the launcher's slot " << hud->rocketIndex;
    auto* rocket = launcher->GetComponent<game::RocketConfig>();
    ASSERT_NE(rocket, nullptr) << "the HUD's rocket slot is the arsenal's launcher";
    EXPECT_EQ(switcher->currentWeapon(), hud->rocketIndex);
    ASSERT_TRUE(gunner->WeaponBehaviorComponent);
    EXPECT_EQ(&gunner->WeaponBehaviorComponent->gameObject(), launcher) << "the player holds it";
    EXPECT_TRUE(launcher->activeInHierarchy());
    EXPECT_TRUE(rocket->rocketShown()) << "a round sits in the tube";
    EXPECT_EQ(counter->nameText->text, "ROCKET LAUNCHER") << "the HUD names it";
    EXPECT_EQ(counter->countText->text, "1 | 5");

    Seconds(1.0); // taken out and ready
    Tap();
    EXPECT_FALSE(rocket->rocketShown()) << "the round has left";
    EXPECT_FALSE(blink->activeSelf()) << "a rocket flies; it does not strike at once";
    // The van is 5 long and centred at z = 30, so its near face is at 27.5. The rocket must need
    // more than the 0.1 s of the tap to get there, and less than this further second.
    Seconds(1.0);
    EXPECT_TRUE(blink->activeSelf()) << "the blast downs the target and the task ends";
    EXPECT_TRUE(flames->activeSelf()) << "the target burns";
    // Covers the delay between the end of the task and the return of the earlier gun.
    Seconds(2.0);
    EXPECT_EQ(switcher->currentWeapon(), 3) << "the shotgun is back";
}

TEST_F(RocketLauncher, AMissStaysOnTheLauncherReloadedForTheNextRocket) {
    // The rocket flies into the open.
    auto [rocket, weapon] = LauncherAimedAway();
    ASSERT_TRUE(rocket && weapon);
    // Clip and reserve are added together because a reload moves rounds between them; only a shot
    // lowers the sum. One launch must cost exactly one round.
    const int rounds = weapon->ammo + weapon->bulletsLeft;
    Tap();
    // Long enough for both the hand-back and the reload that follows a miss.
    Seconds(6.0);
    EXPECT_FALSE(flames->activeSelf());
    EXPECT_EQ(switcher->currentWeapon(), hud->rocketIndex) << "still the launcher while the target stands";
    EXPECT_EQ(weapon->ammo + weapon->bulletsLeft, rounds - 1);
    EXPECT_EQ(weapon->bulletsLeft, 1) << "reloaded";
    EXPECT_TRUE(rocket->rocketShown());
}

// A gun taken out while the rocket flies switches the launcher off; the hand-back runs on the level
// UI all the same, so the launcher comes back loaded and fires again.
TEST_F(RocketLauncher, AGunTakenOutAfterALaunchStillGetsTheLauncherReArmed) {
    auto [rocket, weapon] = LauncherAimedAway();
    ASSERT_TRUE(rocket && weapon);
    GameObject* launcher = Launcher();
    Tap();
    EXPECT_FALSE(rocket->rocketShown());
    // Chosen right after the launch, so the launcher's object is inactive when the hand-back falls
    // due.
    hud->SelectWeapon(3);
    Seconds(0.5);
    EXPECT_EQ(switcher->currentWeapon(), 3);
    EXPECT_FALSE(launcher->activeInHierarchy()) << "the launcher is put away";
    // The delay itself plus 4 s for the launcher to be taken out and loaded again.
    Seconds(game::RocketConfig::HandBackDelay + 4.0);
    EXPECT_EQ(switcher->currentWeapon(), hud->rocketIndex) << "the target stands: the launcher is back";
    EXPECT_TRUE(launcher->activeInHierarchy());
    EXPECT_EQ(weapon->bulletsLeft, 1) << "reloaded";
    EXPECT_TRUE(rocket->rocketShown());
    // The shown rocket could be mere appearance, so a second launch proves that the weapon really
    // works after being switched off.
    Tap();
    EXPECT_FALSE(rocket->rocketShown()) << "and it fires again";
}

// A rocket's blast spares the player for its first half second (he fired it point-blank); a grenade
// at his feet hurts him whenever it goes off.
TEST_F(RocketLauncher, ARocketBlastSparesThePlayerAtFirstAndAGrenadeNever) {
    for (bool grenade : {false, true}) {
        // Reset on each pass, so damage from one blast cannot be taken for damage from the next.
        gunner->hitPoints = 1000;
        GameObject* o = GameObject::Create(grenade ? "Grenade" : "Rocket Blast");
        // Inactive until isGrenade and damageDelay are set, so the blast starts up with the right
        // kind and timing.
        o->SetActive(false);
        o->transform().SetPosition(fps->transform().position() + Vector3{1, 1, 1});
        auto* blast = o->AddComponent<game::ExplosiveObject>();
        blast->isGrenade = grenade;
        blast->damageDelay = 0.05f;
        o->SetActive(true);
        Seconds(0.1);
        // The grenade is set off by damage above its hit points; the rocket's blast needs no such
        // push. Each pass lasts 0.4 s, which keeps the rocket's case inside the half second in
        // which the player is spared.
        if (grenade) blast->ApplyDamage(blast->hitPoints + 1);
        Seconds(0.3);
        if (grenade)
            EXPECT_LT(gunner->hitPoints, 1000) << "the grenade's blast hurts";
        else
            EXPECT_EQ(gunner->hitPoints, 1000) << "the rocket's blast spares the player";
    }
}

} // namespace
