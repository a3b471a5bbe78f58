/*
 * Follows ammunition from an empty gun to a refilled one: the last round makes the spawner place a
 * box, and the box's PickUpItem message adds rounds to the gun, which then reloads. The fixture
 * writes a small content folder, loads the box template from it into the GameController, and gives
 * the spawner three spots and a cap of two live boxes.
 */
#include "WeaponFixture.h"

#include "engine/serialize/ContentLibrary.h"
#include "game/missions/GameController.h"
#include "game/weapons/SpawnAmmoPickups.h"
#include "kits/weapons/AmmoPickup.h"

using namespace engine;
using namespace test;
using game::ArmouredWeaponBehaviour;

namespace {

// A content folder with one ammunition box for gun 0.
class DryGun : public WeaponScene {
protected:
    DryGun() {
        WriteFile(content / "build.json", R"({"scenes": []})");
        WriteFile(content / "ammo.json", R"({"object": {"name": "Ammo Box", "components": [
            {"type": "BoxCollider"}, {"type": "AmmoPickup", "fields": {"weaponNumber": 0, "amount": 40}}]}})");
        // The library opens the folder written above, so both files must exist first, and it must
        // be the current source before the template is loaded through it.
        engine.SetSceneSource(std::make_unique<ContentLibrary>(content.path()));
        std::vector<std::string> errors;
        ReadContext ctx("test", &errors, ContentLibrary::Current());
        game = GameObject::Create("GameController")->AddComponent<game::GameController>();
        game->ammoTemplates = {ContentLibrary::Current()->LoadTemplate("ammo.json", ctx)};
        EXPECT_TRUE(errors.empty());
        GameObject* task = GameObject::Create("Range");
        spawner = task->AddComponent<game::SpawnAmmoPickups>();
        // The order of these children is the order the spawner visits them, and the expected
        // positions in both tests depend on it.
        for (Vector3 at : {Vector3{-5, 0, 5}, Vector3{0, 0, 5}, Vector3{5, 0, 5}})
            GameObject::Create("Spot", &task->transform())->transform().SetPosition(at);
        spawner->maxPickups = 2;
    }
    TempDir content;
    game::GameController* game = nullptr;
    game::SpawnAmmoPickups* spawner = nullptr;
};

TEST_F(DryGun, TheLastRoundCallsOnePickupAndThePickupFillsTheGun) {
    ArmouredWeaponBehaviour* g = Gun([](ArmouredWeaponBehaviour& w) {
        w.weaponNumber = 0;
        w.semiAuto = true;
        w.fireRate = 0.1f;
        w.bulletsPerClip = w.bulletsToReload = 3;
        w.bulletsLeft = 3;
        w.ammo = 0;
    });
    // Six pulls for three rounds: the first three fire, the others find the gun dry.
    for (int i = 0; i < 6; ++i)
        Hold(*g, 0.2f);
    EXPECT_EQ(g->tally().shots, 3);
    EXPECT_TRUE(g->bulletsFinished);
    EXPECT_EQ(spawner->livePickups(), 1) << "pulling a dry trigger asks for nothing more";
    EXPECT_EQ(Lines("ran dry"), 1);
    GameObject* box = GameObject::Find("Ammo Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->transform().position(), (Vector3{0, 0, 5})) << "the first box goes to the second spot";
    EXPECT_TRUE(box->CompareTag("Usable"));

    // The message carries the camera's parent as the one picking up the box.
    EXPECT_TRUE(box->SendMessage("PickUpItem", &camera->transform().parent()->gameObject()));
    EXPECT_EQ(g->ammo, 40);
    Seconds(0.5f);
    EXPECT_EQ(GameObject::Find("Ammo Box"), nullptr);
    Seconds(2.0f); // the empty clip loads from the new rounds
    EXPECT_EQ(g->bulletsLeft, 3);
    // The reload takes three of the 40 rounds for the clip, leaving 37.
    EXPECT_EQ(g->ammo, 37);
    EXPECT_FALSE(g->bulletsFinished);
}

// Spots are taken from index 1 onwards, then wrap: 1, 2, 0, 1, or x = 0, 5, -5, 0. The third and
// fourth boxes each push out the oldest.
TEST_F(DryGun, PickupsGoRoundTheSpotsAndTheOldestGoesAtTheCap) {
    std::vector<Vector3> at;
    for (int i = 0; i < 4; ++i)
        at.push_back(spawner->SpawnPickup(0)->transform().position());
    EXPECT_EQ(at, (std::vector<Vector3>{{0, 0, 5}, {5, 0, 5}, {-5, 0, 5}, {0, 0, 5}}));
    // Lets the removed boxes leave the scene before they are counted.
    Frames(1);
    EXPECT_EQ(spawner->livePickups(), 2);
    EXPECT_EQ(engine.FindObjectsOfType<kits::weapons::AmmoPickup>().size(), 2u);
}

} // namespace
