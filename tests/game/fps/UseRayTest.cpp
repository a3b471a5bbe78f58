#include "FootWorld.h"

#include "kits/weapons/AmmoPickup.h"

namespace foottest {
namespace {

struct BoxAhead {
    const char* name;
    float ahead; // metres from the feet to the box's middle
    bool taken;
};

class UseRay : public FootWorld, public ::testing::WithParamInterface<BoxAhead> {};

// An ammunition box on the ground in front of the player, looked at and tapped twice with Use: one
// right at the feet and one a step off are taken, one across the pavement is out of reach.
TEST_P(UseRay, ABoxOnTheGroundIsTakenWithinAStep) {
    const BoxAhead c = GetParam();
    Ground();
    Spawn({0, 0, 0});
    // The weapons hang under a rig beside the body, as in the game, so the box's rounds find the gun.
    GameObject* rig = GameObject::Create("Rig");
    look->transform().SetParent(&rig->transform());
    vitals->rayMask = LayerMask(~(1u << 11)); // as the player's template: past its own body
    weapon->weaponNumber = 1;
    weapon->ammo = 0;
    weapon->maxAmmo = 120;
    BoxCollider* box = Box("Ammo Box", {0, 0.125f, c.ahead}, {0.4f, 0.25f, 0.3f});
    auto* pickup = box->gameObject().AddComponent<kits::weapons::AmmoPickup>();
    pickup->weaponNumber = 1;
    pickup->amount = 36;
    Seconds(1.5f); // settled on its feet, the gun out
    // Looking at the box's middle from the eye.
    const Vector3 eye = look->transform().position();
    const Vector3 to = box->transform().position() - eye;
    const float down = std::atan2(-to.y, std::sqrt(to.x * to.x + to.z * to.z)) * Mathf::Rad2Deg;
    look->SetYawPitch(0.0f, -down);
    Frames(2);
    Press("Use");
    Press("Use");
    Frames(2);
    EXPECT_EQ(weapon->ammo, c.taken ? 36 : 0);
    EXPECT_EQ(GameObject::Find("Ammo Box") == nullptr, c.taken);
}

INSTANTIATE_TEST_SUITE_P(Boxes, UseRay,
                         ::testing::Values(BoxAhead{"AtTheFeet", 0.7f, true}, BoxAhead{"AStepOff", 1.0f, true},
                                           BoxAhead{"AcrossThePavement", 2.6f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace foottest
