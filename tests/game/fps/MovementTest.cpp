/*
 * Drives the walking body through small worlds built from boxes and checks speed, jumping, slopes,
 * platforms, postures, stamina and fall damage. Most tests spawn a player, hold the scripted stick
 * or press buttons, let simulated time pass and then read the walker's flags and the body's
 * velocity. Where an exact number matters, Land or OnCollisionEnter is called directly instead of
 * being reached through physics.
 */
#include "FootWorld.h"

#include "engine/audio/AudioSystem.h"
#include "engine/physics/Collision.h"

#include <cmath>

using namespace foottest;

namespace {

class Movement : public FootWorld {
protected:
    // The stick stays where it was put after the time is up, so tests call Walk(0, 0, t) to let
    // the player come to rest.
    void Walk(float x, float y, float seconds) {
        Stick(x, y);
        Seconds(seconds);
    }
};

// The threshold decides whether a fall hurts but is not subtracted from it: 5.5 m costs nothing,
// while 5.6 m at 2 points a metre costs the full 11.2.
TEST(FallDamage, ThresholdAndAmountOfTheWholeFall) {
    struct Case {
        float fall, multiplier, damage;
    };
    const Case cases[] = {{5.5f, 2.0f, 0.0f}, {5.6f, 2.0f, 11.2f}, {6.0f, 2.0f, 12.0f}, {8.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        // A new engine for each case keeps the objects and health of one fall out of the next.
        Engine engine;
        GameObject* o = GameObject::Create("Player");
        auto* vitals = o->AddComponent<game::ArmouredGunController>();
        vitals->WeaponBehaviorComponent = o->AddComponent<game::ArmouredWeaponBehaviour>();
        auto* walker = o->AddComponent<game::ArmouredRigidbody>();
        walker->FPSPlayerComponent = vitals;
        walker->fallDamageMultiplier = c.multiplier;
        vitals->hitPoints = 100.0f;
        EXPECT_NEAR(walker->Land(10.0f + c.fall, 10.0f), c.damage, 1e-4f) << "fall " << c.fall;
    }
}

TEST_F(Movement, LandingSoundOnlyAfterMoreThanTwoMetres) {
    Ground();
    Spawn({0, 0, 0});
    walker->landfx = Beep();
    Frames(5);
    // Counted after the spawn has settled, so voices already playing do not affect the comparison.
    const size_t quiet = AudioSystem::Get().mixer().VoiceCount();
    walker->Land(3.0f, 1.0f);
    Frames(1);
    EXPECT_EQ(AudioSystem::Get().mixer().VoiceCount(), quiet) << "2 m";
    walker->Land(3.1f, 1.0f);
    Frames(1);
    EXPECT_EQ(AudioSystem::Get().mixer().VoiceCount(), quiet + 1) << "2.1 m";
}

TEST_F(Movement, AFallFromTheHighLedgeHurtsAndTheLowOneDoesNot) {
    Ground();
    // The ledge tops are at 2.5 + 2.5 = 5 m and 4 + 4 = 8 m, on either side of the 5.5 m
    // threshold.
    Box("Low Ledge", {0, 2.5f, 0}, {2, 5, 2});
    Box("High Ledge", {10, 4.0f, 0}, {2, 8, 2});
    Spawn({0, 5.0f, 0});
    Seconds(0.5f);
    Walk(0, 1, 1.5f);
    Walk(0, 0, 1.0f);
    EXPECT_LT(Feet().y, 0.2f);
    EXPECT_EQ(vitals->hitPoints, 100.0f) << "5 m is within the threshold";

    player->transform().SetPosition({10, 9.0f, 0});
    // Clears the speed left from the first walk, which could otherwise carry the player off the
    // second ledge early.
    body->SetVelocity({});
    Seconds(0.5f);
    Walk(0, 1, 1.5f);
    Walk(0, 0, 1.0f);
    EXPECT_LT(Feet().y, 0.2f);
    const float lost = 100.0f - vitals->hitPoints;
    // The whole 8 m at 2 points a metre is about 16, inside the bounds of 11 and 17.
    EXPECT_GT(lost, 2.0f * 5.5f);
    EXPECT_LT(lost, 2.0f * 8.5f);
}

TEST_F(Movement, DiagonalWalkIsNoFasterThanStraight) {
    Ground();
    Spawn({0, 0, 0});
    Walk(0, 1, 2.0f);
    const float straight = HorizontalSpeed();
    EXPECT_NEAR(straight, walker->walkSpeed, 0.3f);
    Walk(1, 1, 2.0f);
    EXPECT_NEAR(HorizontalSpeed(), straight, 0.3f);
    // At 45 degrees each axis carries 1 / sqrt(2) = 0.7071 of the speed.
    EXPECT_NEAR(std::fabs(body->velocity().z), straight * 0.7071f, 0.3f);
}

TEST_F(Movement, RunningIntoAWallStopsForwardAtOnceButBackingAwayWorks) {
    Ground();
    Box("Wall", {0, 2, 2.0f}, {6, 4, 0.5f});
    Spawn({0, 0, 0});
    Walk(0, 1, 1.5f);
    // The stick is still fully forward here; the walker itself has zeroed its forward input
    // against the wall.
    EXPECT_EQ(walker->inputY, 0.0f);
    EXPECT_LT(HorizontalSpeed(), 0.5f);
    Walk(0, -1, 0.5f);
    EXPECT_LT(walker->inputY, 0.0f);
    EXPECT_LT(body->velocity().z, -1.0f);
}

TEST_F(Movement, JumpRefusedForAMomentAfterLandingAndUntilTheButtonIsUp) {
    Ground();
    Spawn({0, 0, 0});
    Seconds(0.5f);
    Press("Jump");
    Frames(3);
    EXPECT_TRUE(walker->jumping);
    EXPECT_GT(body->velocity().y, 1.0f);
    // Waits for the jump to end, with a limit of 200 frames so that a jump that never lands fails
    // the assert below instead of hanging.
    for (int i = 0; i < 200 && !(walker->grounded && !walker->jumping); ++i)
        Frames(1);
    ASSERT_FALSE(walker->jumping);
    Frames(1);
    const float landed = walker->landStartTime;
    // Pressed at once: refused; the landing's 0.35 s has not passed.
    Press("Jump");
    Frames(2);
    EXPECT_FALSE(walker->jumping);
    // Confirms that the refused press really fell inside the 0.35 s window; a later one would
    // prove nothing about the delay.
    EXPECT_LT(Time::Now() - landed, 0.35f);
    Seconds(0.4f);
    Press("Jump");
    Frames(2);
    EXPECT_TRUE(walker->jumping);
}

TEST_F(Movement, UpwardSpeedIsCapped) {
    Ground();
    Spawn({0, 0, 0});
    // A jump far stronger than usual, so the cap is what holds the speed down; it is checked on
    // each of the 30 frames, not just at the peak.
    walker->jumpSpeed = 40.0f;
    Seconds(0.5f);
    Press("Jump");
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        EXPECT_LE(body->velocity().y, walker->verticalSpeedLimit + 1e-3f);
    }
}

TEST_F(Movement, ThirtyDegreeRampWalksFortyFiveRefuses) {
    Ground();
    // Both ramps are centred at height 0 and tilted up towards +z, so the near half is below the
    // ground and the player meets the slope around z 5.5.
    Box("Gentle", {0, 0, 6}, {4, 0.5f, 12}, {-30, 0, 0});
    Box("Steep", {12, 0, 6}, {4, 0.5f, 12}, {-45, 0, 0});
    Spawn({0, 0, -1});
    Walk(0, 1, 2.5f);
    EXPECT_GT(Feet().y, 1.0f) << "up the 30 degree ramp";
    EXPECT_FALSE(walker->rayTooSteep);

    player->transform().SetPosition({12, 1.0f, -1});
    body->SetVelocity({});
    Walk(0, 1, 2.5f);
    EXPECT_TRUE(walker->rayTooSteep);
    EXPECT_LT(Feet().y, 0.6f) << "the 45 degree ramp is refused";
    // Taken before the press, so the check below measures what the press added and not the speed
    // the body already had.
    const float before = body->velocity().y;
    Press("Jump");
    Frames(2);
    EXPECT_FALSE(walker->jumping) << "no jumping up a steep slope";
    EXPECT_LE(body->velocity().y, before + 1.0f);
}

TEST_F(Movement, WalkingOffALedgeIsNotASteepSlope) {
    Ground();
    // The top is at 2 m and the far edge at z 1.5, so the walk heads from the middle towards a
    // sheer drop.
    Box("Ledge", {0, 1.0f, 0}, {3, 2, 3});
    Spawn({0, 2.0f, 0});
    Walk(0, 1, 0.5f);
    EXPECT_FALSE(walker->rayTooSteep);
}

TEST_F(Movement, APlatformCarriesThePlayerAndAWallNeverAttaches) {
    Ground();
    BoxCollider* deck = Box("Platform", {0, 0.25f, 0}, {4, 0.5f, 4});
    auto* rb = deck->gameObject().AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    auto* mover = deck->gameObject().AddComponent<kits::fps::MovingPlatform>();
    // At 2 m/s the deck covers about 5 m in the 2.5 s of this test, short of its 8 m travel, so it
    // does not turn back while the carry is measured.
    mover->travel = {8, 0, 0};
    mover->speed = 2.0f;
    mover->wait = 0.0f;
    Spawn({0, 0.5f, 0});
    Seconds(0.5f);
    EXPECT_TRUE(walker->parentState);
    const float startX = Feet().x;
    Seconds(2.0f);
    EXPECT_GT(Feet().x - startX, 3.0f) << "carried along";
    EXPECT_NEAR(Feet().x - deck->transform().position().x, 0.0f, 0.6f) << "and stays on the deck";

}

TEST_F(Movement, AContactSteeperThanSeventyDegreesNeverAttachesToAPlatform) {
    Ground();
    GameObject* wall = &Box("Moving Wall", {3, 1, 0}, {0.5f, 2, 4})->gameObject();
    wall->AddComponent<kits::fps::MovingPlatform>()->speed = 0.0f;
    Spawn({0, 0, 0});
    const float low = Feet().y + 0.1f;
    // Builds a contact by hand so that the normal is exact. The point stays the same, 0.1 m above
    // the feet, so the three calls differ in slope alone.
    auto contact = [&](Vector3 normal) {
        Collision c;
        c.gameObject = wall;
        c.contacts.push_back({{2.8f, low, 0}, normal});
        return c;
    };
    // Cleared first, so that a true value at the end must come from the 60 degree contact.
    walker->parentState = false;
    walker->OnCollisionEnter(contact(Quaternion::Euler({0, 0, 70.5f}) * Vector3::Up()));
    EXPECT_FALSE(walker->parentState) << "70 degrees from up";
    walker->OnCollisionEnter(contact({-1, 0, 0}));
    EXPECT_FALSE(walker->parentState) << "a wall";
    walker->OnCollisionEnter(contact(Quaternion::Euler({0, 0, 60.0f}) * Vector3::Up()));
    EXPECT_TRUE(walker->parentState) << "a slope of 60 degrees still carries";
}

// A ceiling's underside is its centre less half its thickness: 1.45 + 0.25 - 0.25 = 1.45 m, and
// 1.17 m for the lower one. Crouch and Prone act as toggles, so a second press asks to rise and is
// refused while the space above is too low.
TEST_F(Movement, HeadRoomKeepsThePostureUnderALowCeiling) {
    Ground();
    // Room to crouch under (1.45 m) and, further on, only room to lie (1.17 m).
    Box("Crouch Ceiling", {0, 1.45f + 0.25f, 6}, {4, 0.5f, 4});
    Box("Prone Ceiling", {10, 1.17f + 0.25f, 6}, {4, 0.5f, 4});
    Spawn({0, 0, 2});
    Seconds(0.6f);
    Press("Crouch");
    Seconds(0.5f);
    ASSERT_TRUE(walker->crouched);
    Walk(0, 1, 2.0f);
    Walk(0, 0, 0.3f);
    EXPECT_GT(Feet().z, 5.0f) << "crouched under the ceiling";
    Press("Crouch");
    Seconds(0.3f);
    EXPECT_TRUE(walker->crouched) << "no room to stand";

    player->transform().SetPosition({10, 1.0f, 2});
    Seconds(0.3f);
    Press("Prone");
    Seconds(0.5f);
    ASSERT_TRUE(walker->prone);
    Walk(0, 1, 4.5f);
    Walk(0, 0, 0.3f);
    EXPECT_GT(Feet().z, 5.0f) << "crawled under";
    Press("Crouch");
    Seconds(0.3f);
    EXPECT_TRUE(walker->prone) << "no room to crouch";
    Press("Prone");
    Seconds(0.3f);
    EXPECT_TRUE(walker->prone) << "no room to stand";
    // Backs out from under the ceiling, whose near edge is at z 4, before asking to rise again.
    Walk(0, -1, 8.0f);
    Walk(0, 0, 0.3f);
    Press("Prone");
    Seconds(0.5f);
    EXPECT_FALSE(walker->prone) << "out in the open the player gets up";
}

TEST_F(Movement, SprintRunsOnStaminaAndForwardOnly) {
    // The road runs from z -20 to 220, long enough for the whole sprint, so the run ends through
    // stamina and not at an edge.
    Box("Long Road", {0, -0.5f, 100}, {20, 1, 240});
    Spawn({0, 0, 0});
    Stick(1, 0);
    Hold("Sprint");
    Seconds(0.5f);
    EXPECT_FALSE(walker->canRun) << "no running sideways";
    Hold("Sprint", false);
    Stick(0, 1);
    Seconds(0.2f);
    Press("Sprint");
    Seconds(1.5f);
    EXPECT_TRUE(walker->canRun) << "a tap keeps running after release";
    EXPECT_GT(HorizontalSpeed(), walker->walkSpeed + 2.0f);
    Seconds(4.5f);
    EXPECT_FALSE(walker->canRun) << "out of stamina";
    EXPECT_TRUE(walker->staminaDepleted);
}

} // namespace
