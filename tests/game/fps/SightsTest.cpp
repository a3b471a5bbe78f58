/*
 * Checks what aiming, sprinting, recoil, bullet time and pause do to the view, the gun's position
 * and the clock. Each test starts with a settled player on a long road, presses scripted buttons
 * or writes a field directly, and reads the eased values after enough time has passed.
 */
#include "FootWorld.h"

#include <algorithm>
#include <cmath>

using namespace foottest;

namespace {

class Sights : public FootWorld {
protected:
    void SetUp() override {
        Box("Long Road", {0, -0.5f, 60}, {20, 1, 160});
        Spawn({0, 0, 0});
        Seconds(1.5f);
    }
};

TEST_F(Sights, RunningWidensTheViewAndACancelledRunNarrowsItAgain) {
    Stick(0, 1);
    Seconds(0.3f);
    Press("Sprint");
    Seconds(1.5f);
    ASSERT_TRUE(walker->canRun);
    EXPECT_NEAR(camera->fieldOfView, sights->sprintFov, 1.0f);
    // The stick stays forward, so it is the shot and not a stop that ends the run.
    Hold("Fire");
    Seconds(1.0f);
    EXPECT_FALSE(walker->sprintActive) << "firing cancels the run";
    EXPECT_NEAR(camera->fieldOfView, sights->defaultFov, 1.0f);
}

TEST_F(Sights, AShotWhileAimingPushesTheGunBackAndItEasesHome) {
    Hold("Zoom");
    Seconds(1.0f);
    ASSERT_TRUE(vitals->zoomed);
    // Stamps a shot time without firing, so the recoil is tested apart from ammunition and fire
    // rate.
    weapon->shootStartTime = Time::Now();
    Frames(1);
    EXPECT_EQ(sights->zPosRecNext, weapon->kickBackAmtZoom) << "for a tenth of a second after the shot";
    float deepest = 0.0f;
    // zPosRecNext is the target and zPosRec follows it, so the deepest point is tracked over
    // several frames; by the end of them the target is back at 0.
    for (int i = 0; i < 15; ++i) {
        Frames(1);
        deepest = std::min(deepest, sights->zPosRec);
    }
    EXPECT_LT(deepest, -0.001f) << "the gun went back";
    EXPECT_EQ(sights->zPosRecNext, 0.0f);
    Seconds(1.0f);
    EXPECT_NEAR(sights->zPosRec, 0.0f, 0.001f);
}

TEST_F(Sights, AGunPositionThatIsNotANumberIsPlacedAtZero) {
    sights->gunPosSide = std::nanf("");
    Frames(2);
    EXPECT_EQ(sights->gun->localPosition(), Vector3{});
}

TEST_F(Sights, BulletTimeSlowsWithAStepThatNeverCollapses) {
    Press("Bullet Time");
    Seconds(1.0f);
    EXPECT_TRUE(vitals->bulletTimeActive);
    EXPECT_NEAR(Time::TimeScale(), vitals->bulletTimeSpeed, 0.02f);
    EXPECT_NEAR(Time::FixedDeltaTime(), vitals->initialFixedTime * Time::TimeScale(), 1e-4f);
    EXPECT_EQ(walker->moveSpeedMult, vitals->sloMoMoveSpeed);
    // Almost stops time while the mode is active; the physics step then has to stay at its minimum
    // share instead of shrinking with the scale.
    vitals->bulletTimeSpeed = 0.0001f;
    Seconds(1.0f);
    EXPECT_GE(Time::FixedDeltaTime(), vitals->initialFixedTime * game::ArmouredGunController::MinimumStepShare - 1e-6f);
    Press("Bullet Time");
    Seconds(2.0f);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(walker->moveSpeedMult, 1.0f);
}

TEST_F(Sights, PauseFreezesTimeAndASecondPressRestoresIt) {
    Press("Pause");
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_TRUE(vitals->paused);
    // The press has to be noticed while the time scale is 0, or the game could not be resumed.
    Press("Pause");
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(vitals->paused);
}

} // namespace
