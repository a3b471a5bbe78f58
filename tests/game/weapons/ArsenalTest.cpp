/*
 * Loads the shipped player template and presses a HUD weapon button in code, to check that the
 * switcher, the gun controller and the gun objects agree on which weapon is out. The test never
 * links the HUD to the player, so SelectWeapon() has to find the player's weapons by itself.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/ReadContext.h"
#include "game/fps/ArmouredGunController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "kits/weapons/WeaponSwitcher.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The shipped on-foot player with its arsenal, and the HUD's weapon selection.
TEST(Arsenal, TheHudsWeaponButtonsTakeOutTheRealGuns) {
    test::TempDir prefs;
    Prefs::Open(prefs.path());
    Engine engine;
    // Must come before the lines below, which load the template through the current library.
    engine.SetSceneSource(std::make_unique<ContentLibrary>(test::SourceDir() / "content"));
    std::vector<std::string> errors;
    ReadContext ctx("test", &errors, ContentLibrary::Current());
    Template player = ContentLibrary::Current()->LoadTemplate("templates/fps/player.json", ctx);
    ASSERT_TRUE(player && errors.empty());
    GameObject* fps = Instantiate(player, {0, 0, 0}, Quaternion::Identity());
    ASSERT_NE(fps, nullptr);
    auto* hud = GameObject::Create("HUD")->AddComponent<game::LevelsUIManager>();
    // Gives the new objects their first frames, so that the starting weapon is already out when it
    // is checked.
    engine.RunFrames(2, 1.0 / 60.0);

    auto* switcher = fps->GetComponentInChildren<kits::weapons::WeaponSwitcher>(true);
    auto* gunner = fps->GetComponentInChildren<game::ArmouredGunController>(true);
    ASSERT_TRUE(switcher && gunner);
    EXPECT_EQ(switcher->currentWeapon(), 1) << "the pistol is out first";
    ASSERT_TRUE(gunner->WeaponBehaviorComponent);
    EXPECT_EQ(gunner->WeaponBehaviorComponent->weaponName, "pistol");

    // Gun 2 of the shop is the shotgun; its button selects weapon 3.
    hud->SelectWeapon(3);
    // The choice is checked a frame after the button, not straight after the call.
    engine.RunFrames(1, 1.0 / 60.0);
    EXPECT_EQ(switcher->currentWeapon(), 3);
    // The controller must now point at the new gun; a reference left on the pistol would fail the
    // name check below.
    ASSERT_TRUE(gunner->WeaponBehaviorComponent);
    EXPECT_EQ(gunner->WeaponBehaviorComponent->weaponName, "shotgun");
    EXPECT_TRUE(gunner->WeaponBehaviorComponent->gameObject().activeInHierarchy());
    EXPECT_EQ(gunner->WeaponBehaviorComponent->bulletsPerClip, 6) << "its numbers come from the balance table";
    EXPECT_FALSE(switcher->weaponOrder[1]->activeSelf()) << "the pistol is put away";
    Prefs::Close();
}

} // namespace
