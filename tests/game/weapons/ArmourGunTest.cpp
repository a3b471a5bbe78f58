/*
 * Checks the mounted gun in two ways: its angle clamp as a plain function over a table of cases,
 * and the gun itself in a weapon scene, with a robber in its line of fire whose lost hit points
 * measure the damage. Shoot(true) starts the fire and Shoot(false) ends it, with engine time run
 * in between.
 */
#include "WeaponFixture.h"
#include "game/weapons/ArmourGun.h"
#include "game/world/EnemyVehicleCharacterDamage.h"

namespace test {
namespace {

struct AngleCase {
    const char* name;
    float angle, min, max, expected;
};
// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.name; }

class ClampAngle : public ::testing::TestWithParam<AngleCase> {};

// Wrapping comes first: 370 becomes 10 and 190 becomes -170. It matters most for 350, which wraps
// to -10 and lies inside -45 to 25; clamped unwrapped, it would stick at 25.
TEST_P(ClampAngle, WrapsToAHalfTurnEitherWayThenClamps) {
    const AngleCase& c = GetParam();
    EXPECT_FLOAT_EQ(game::ArmourGun::ClampAngle(c.angle, c.min, c.max), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, ClampAngle,
    ::testing::Values(AngleCase{"FreeTurnWraps", 370, -360, 360, 10}, AngleCase{"PastAHalfTurn", 190, -360, 360, -170},
                      AngleCase{"NegativePastAHalfTurn", -190, -360, 360, 170},
                      AngleCase{"TiltDownHeld", -80, -45, 25, -45}, AngleCase{"TiltUpHeld", 40, -45, 25, 25},
                      AngleCase{"TiltAsEulerReadsIt", 350, -45, 25, -10}),
    [](const auto& info) { return std::string(info.param.name); });

class ArmourGunTest : public WeaponScene {
protected:
    // The van's gun mount at the camera, with a robber standing `range` metres down its barrel.
    game::ArmourGun* Mount(game::EnemyVehicleCharacterDamage** robber, float range = 12) {
        // A clip of 1000 keeps reloads out of the timing, and a million hit points keep the robber
        // standing through the fire.
        game::ArmouredWeaponBehaviour* weapon = Gun([](game::ArmouredWeaponBehaviour& g) {
            g.fireRate = 0.25f;
            g.bulletsPerClip = 1000;
            g.bulletsLeft = 1000;
        }, "Mounted Gun");
        weapon->mainCamTransform = &weapon->transform();
        auto* gun = weapon->gameObject().AddComponent<game::ArmourGun>();
        gun->frame_rate = 0.05f;
        GameObject* r = GameObject::Create("Robber");
        r->SetLayer(kits::weapons::layers::Characters);
        r->transform().SetPosition({0, 1.6f, range});
        r->AddComponent<BoxCollider>()->SetSize({1, 2, 1});
        *robber = r->AddComponent<game::EnemyVehicleCharacterDamage>();
        (*robber)->hitPoints = 1e6f;
        return gun;
    }
};

TEST_F(ArmourGunTest, ARobberInLineTakesNothingUntilTheGunFires) {
    game::EnemyVehicleCharacterDamage* robber = nullptr;
    Mount(&robber);
    Seconds(1);
    EXPECT_FLOAT_EQ(robber->hitPoints, 1e6f);
}

// Fires for the same two seconds at 30 and at 120 frames per second and expects exactly equal
// damage. The second robber stands at 15 m instead of 12, so the damage must not depend on that
// distance either.
TEST_F(ArmourGunTest, DamageFollowsShotsNotFrames) {
    float taken[2] = {};
    const double rates[2] = {30.0, 120.0};
    for (int i = 0; i < 2; ++i) {
        game::EnemyVehicleCharacterDamage* robber = nullptr;
        game::ArmourGun* gun = Mount(&robber, 12 + i * 3.0f);
        engine.RunFrames(1, 1.0 / rates[i]);
        gun->Shoot(true);
        engine.RunFor(2.0, 1.0 / rates[i]);
        gun->Shoot(false);
        engine.RunFor(0.5, 1.0 / rates[i]);
        taken[i] = 1e6f - robber->hitPoints;
        Destroy(&gun->gameObject());
        Destroy(&robber->gameObject());
        // Clears the first gun and robber away, so the next pass has only its own pair in the line
        // of fire.
        Frames(1);
    }
    EXPECT_GT(taken[0], 0);
    EXPECT_EQ(taken[0], taken[1]) << "the same two seconds of fire at 30 and 120 frames per second";
}

TEST_F(ArmourGunTest, TheTiltStaysWithinItsLimits) {
    game::EnemyVehicleCharacterDamage* robber = nullptr;
    game::ArmourGun* gun = Mount(&robber);
    gun->transform().SetLocalEulerAngles({-80, 30, 0});
    Frames(1);
    // Euler angles may read back as 315 instead of -45. Limits of a half turn either way make
    // ClampAngle only wrap here, not limit.
    EXPECT_NEAR(game::ArmourGun::ClampAngle(gun->transform().localEulerAngles().x, -180, 180), -45, 0.01f);
    EXPECT_NEAR(gun->transform().localEulerAngles().y, 30, 0.01f);
}

} // namespace
} // namespace test
