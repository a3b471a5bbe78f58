/*
 * Drives a simulated car through VehicleController and checks what it does, then checks how
 * VehicleStandardInput turns its fields and axes into that controller's inputs. The Driving tests
 * need ground, wheels and time to settle, and they judge speed, heading and place after some
 * seconds of held input. The StandardInput tests leave out ground and wheels: they set a velocity
 * directly, run one tick of zero length and read the inputs that arrived at the vehicle. Bounds in
 * the driving tests are mostly wide, since they check behaviour and not exact physics.
 */
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "kits/vehicle/VehicleController.h"
#include "kits/vehicle/VehicleStandardInput.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using namespace kits;

namespace {

// A 1200 kg car on four wheels standing on a large flat box, facing +z.
class Driving : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* ground = GameObject::Create("Ground");
        // Half of the 1 m thickness below zero, so the surface lies at y = 0 and heights in the
        // tests count from the ground.
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({2000, 1, 2000});

        // Holds activation back while the car is put together, so that the controller starts with
        // its mass, collider and four wheels in place. ResumeActivation and ActivateBuilt have to
        // follow once the wheels are in the list.
        engine.SuspendActivation();
        car = GameObject::Create("Car");
        car->transform().SetPosition({0, 0.8f, 0});
        car->AddComponent<BoxCollider>()->SetSize({1.8f, 0.5f, 4.0f});
        body = car->AddComponent<Rigidbody>();
        body->SetMass(1200);
        body->SetCenterOfMass({0, -0.3f, 0});
        vehicle = car->AddComponent<VehicleController>();
        // The order is front left, front right, rear left, rear right, and tests use these
        // indices. The axles are 1.3 m before and behind the origin, which gives the wheelbase of
        // 2.6 m. The mounts start at 0.8 - 0.3 = 0.5 m, so wheels of 0.35 m hang a little above
        // the ground and the car drops onto them.
        for (Vector3 p : {Vector3{-0.8f, -0.3f, 1.3f}, Vector3{0.8f, -0.3f, 1.3f},
                          Vector3{-0.8f, -0.3f, -1.3f}, Vector3{0.8f, -0.3f, -1.3f}}) {
            VehicleWheel w;
            w.position = p;
            w.radius = 0.35f;
            vehicle->wheels.push_back(w);
        }
        engine.ResumeActivation();
        engine.ActivateBuilt(car);
        Seconds(1.0f); // settle on the springs
    }
    void Step(int n = 1) { engine.RunFrames(n, 0.02); }
    // Adding 0.5 rounds to the nearest step; plain truncation could lose one when the division
    // comes out just under a whole number.
    void Seconds(float s) { Step(int(s / 0.02f + 0.5f)); }
    // Sets the input again before every step, as a driver who holds the controls would. A time of
    // 0.02 s is exactly one step.
    void Drive(float steer, float throttle, float brake, float hand, float seconds) {
        for (int i = 0; i < int(seconds / 0.02f + 0.5f); ++i) {
            vehicle->SetInput(steer, throttle, brake, hand);
            Step();
        }
    }
    // Wraps around at a full turn, so compare headings with Mathf::DeltaAngle and not by
    // subtraction.
    float Heading() const { return car->transform().eulerAngles().y; }

    Engine engine;
    GameObject* car = nullptr;
    Rigidbody* body = nullptr;
    VehicleController* vehicle = nullptr;
};

TEST_F(Driving, StandsOnItsWheels) {
    EXPECT_EQ(vehicle->wheelsOnGround(), 4);
    EXPECT_NEAR(vehicle->speedKmh(), 0, 0.5f);
    float y = car->transform().position().y;
    // The body box reaches 0.25 m below the origin, so above 0.3 it hangs clear of the ground on
    // its wheels; below 0.8 it has come down from where it was built.
    EXPECT_GT(y, 0.3f);
    EXPECT_LT(y, 0.8f);
    // The front wheels steer and the rear ones drive when no roles are given.
    EXPECT_TRUE(vehicle->wheels[0].steer);
    EXPECT_TRUE(vehicle->wheels[3].drive);
}

TEST_F(Driving, ThrottleAcceleratesForwardAndReverseBackwards) {
    Drive(0, 1, 0, 0, 1.0f);
    float after1 = vehicle->speedKmh();
    Drive(0, 1, 0, 0, 2.0f);
    float after3 = vehicle->speedKmh();
    EXPECT_GT(after1, 5.0f);
    EXPECT_GT(after3, after1 + 5.0f);
    EXPECT_GT(car->transform().position().z, 5.0f);
    EXPECT_NEAR(car->transform().position().x, 0, 0.5f) << "straight ahead";
    // 3.6 converts metres per second to kilometres per hour.
    EXPECT_NEAR(vehicle->speedMs() * 3.6f, vehicle->speedKmh(), 1e-3f);
    EXPECT_GT(vehicle->engineRpm(), vehicle->idleRpm);

    // Brakes the forward speed away first, so that the two seconds of negative throttle go into
    // driving backwards.
    Drive(0, 0, 1, 0, 4.0f);
    Drive(0, -1, 0, 0, 2.0f);
    EXPECT_LT(vehicle->speedKmh(), -3.0f);
}

TEST_F(Driving, TopSpeedIsHeld) {
    vehicle->maxSpeedKmh = 30;
    Drive(0, 1, 0, 0, 10.0f);
    // The limit may be overshot a little, and the lower bound makes sure the car really gets near
    // it instead of just being slow.
    EXPECT_LT(vehicle->speedKmh(), 34.0f);
    EXPECT_GT(vehicle->speedKmh(), 25.0f);
}

TEST_F(Driving, BrakesStopFasterThanCoasting) {
    Drive(0, 1, 0, 0, 3.0f);
    float start = vehicle->speedKmh();
    // Coasting and braking get one second each, so their losses compare directly. Braking comes
    // second and so starts from the lower speed.
    Drive(0, 0, 0, 0, 1.0f);
    float coastLoss = start - vehicle->speedKmh();
    float before = vehicle->speedKmh();
    Drive(0, 0, 1, 0, 1.0f);
    float brakeLoss = before - vehicle->speedKmh();
    EXPECT_GT(brakeLoss, coastLoss * 3);
    Drive(0, 0, 1, 0, 3.0f);
    EXPECT_NEAR(vehicle->speedKmh(), 0, 0.5f);
}

TEST_F(Driving, PositiveSteerTurnsRight) {
    float start = Heading();
    Drive(1, 0.4f, 0, 0, 3.0f);
    float turned = Mathf::DeltaAngle(start, Heading());
    EXPECT_GT(turned, 30.0f);
    EXPECT_GT(car->transform().position().x, 1.0f);
    EXPECT_GT(vehicle->steerAngle(), 5.0f);
    EXPECT_LE(vehicle->steerAngle(), vehicle->maxSteerAngle);

    // Twice as long to the left as to the right, which leaves time to bring the wheels across and
    // undo part of the first turn.
    Drive(-1, 0.4f, 0, 0, 6.0f);
    EXPECT_LT(Mathf::DeltaAngle(start, Heading()), turned - 30.0f) << "and negative to the left";
}

TEST_F(Driving, AFullSteerPressRampsInAndLetsGoFaster) {
    // 1.6 a second toward the lock, 3.5 back: a driver can catch it.
    Drive(1, 0, 0, 0, 0.3f);
    // Without throttle the car stands still, so the limit for speed 0 is the full lock here. After
    // 0.3 s at 1.6 a second the wheels are at 0.48 of it.
    const float limit = vehicle->SteerLimit(0);
    EXPECT_NEAR(vehicle->steerAngle(), 0.48f * limit, 0.05f * limit);
    // Another half second would make 0.8 * 1.6 = 1.28, so the ramp must stop at the limit.
    Drive(1, 0, 0, 0, 0.5f);
    EXPECT_NEAR(vehicle->steerAngle(), limit, 0.01f);
    Drive(0, 0, 0, 0, 0.2f);
    // Released for 0.2 s at 3.5 a second, the steering loses 0.7 of the lock and has 0.3 left.
    EXPECT_NEAR(vehicle->steerAngle(), 0.3f * limit, 0.05f * limit);
}

TEST_F(Driving, TheLockNarrowsToTheTurnTheTyresHoldAtSpeed) {
    struct Case {
        float speedMs;
    } cases[] = {{5}, {10}, {15}, {25}};
    for (const auto& c : cases) {
        const float angle = vehicle->SteerLimit(c.speedMs) * Mathf::Deg2Rad;
        // The turning radius of a car whose wheels roll without slipping is wheelbase /
        // tan(angle), and the sideways acceleration is speed squared over radius: 10 m/s on a 20 m
        // radius takes 5 m/s². The steering limit has to keep that within maxLateralAcceleration.
        const float radius = vehicle->wheelbase() / std::tan(angle);
        EXPECT_LE(c.speedMs * c.speedMs / radius, vehicle->maxLateralAcceleration + 0.01f) << c.speedMs;
    }
    EXPECT_FLOAT_EQ(vehicle->SteerLimit(0), vehicle->maxSteerAngle);
    EXPECT_GT(vehicle->SteerLimit(5), vehicle->SteerLimit(15));
    EXPECT_NEAR(vehicle->wheelbase(), 2.6f, 1e-4f);

    // Held full right at 50 km/h the car turns without spinning out.
    Drive(0, 1, 0, 0, 4.0f);
    // Stops the test if the car is too slow, because at low speed the slip check below would prove
    // little.
    ASSERT_GT(vehicle->speedKmh(), 35.0f);
    Drive(1, 0.5f, 0, 0, 2.0f);
    const Vector3 v = body->velocity();
    const Vector3 f = car->transform().forward();
    // The angle between where the car moves and where its nose points, seen from above; leaving
    // out y keeps bounce and pitch out of it.
    const float slip = Vector3::Angle(Vector3(v.x, 0, v.z), Vector3(f.x, 0, f.z));
    EXPECT_LT(slip, 12.0f) << "it slides instead of turning";
}

TEST_F(Driving, HandBrakeRequestIsTakenOnceAndStopsTheVehicle) {
    Drive(0, 1, 0, 0, 3.0f);
    ASSERT_GT(vehicle->speedKmh(), 20.0f);
    vehicle->RequestHandBrake();
    // A single step with full throttle: it has to take the request, and stopping() must carry the
    // braking on from there without a new one.
    Drive(0, 1, 0, 0, 0.02f);
    EXPECT_FALSE(vehicle->handBrakeRequest) << "consumed by the step";
    EXPECT_TRUE(vehicle->stopping());
    // It brakes to a standstill even with the throttle held.
    int frames = 0;
    // The count ends the loop after 300 steps, or 6 s, if the car never comes to rest. More than
    // 20 steps shows that it braked over time and was not halted at once.
    while (vehicle->stopping() && frames < 300) {
        Drive(0, 1, 0, 0, 0.02f);
        ++frames;
    }
    EXPECT_FALSE(vehicle->stopping());
    EXPECT_GT(frames, 20);
    EXPECT_LT(std::fabs(vehicle->speedKmh()), 1.0f);
    Drive(0, 0, 0, 0, 0.5f);
    // A squared speed, so 0.2 allows about 0.45 m/s.
    EXPECT_LT(body->velocity().SqrMagnitude(), 0.2f) << "and stays there";
    // Afterwards the throttle works again.
    Drive(0, 1, 0, 0, 1.0f);
    EXPECT_GT(vehicle->speedKmh(), 5.0f);
}

TEST_F(Driving, HandBrakeInputSlowsTheVehicle) {
    Drive(0, 1, 0, 0, 3.0f);
    float before = vehicle->speedKmh();
    Drive(0, 0, 0, 1, 1.5f);
    EXPECT_LT(vehicle->speedKmh(), before - 10.0f);
}

TEST_F(Driving, SetInputClampsAndDropsNonNumbers) {
    // Throttle runs from -1 to 1 because negative drives backwards, while the brake tops out at 1.
    // NaN compares false with any bound, so clamping alone cannot be relied on to remove it; it
    // has to arrive as 0.
    vehicle->SetInput(3, -7, 2, NAN);
    EXPECT_EQ(vehicle->steerInput(), 1.0f);
    EXPECT_EQ(vehicle->throttleInput(), -1.0f);
    EXPECT_EQ(vehicle->brakeInput(), 1.0f);
    EXPECT_EQ(vehicle->handBrakeInput(), 0.0f);
}

TEST_F(Driving, WheelTransformsShowTheWheels) {
    GameObject* w = GameObject::Create("WheelFL", &car->transform());
    vehicle->wheels[0].wheel = &w->transform();
    // The wheel object is placed during a step, so one has to run after it is assigned. Its
    // position is then compared in world space, although it is a child of the car.
    Step(1);
    auto s = vehicle->wheelState(0);
    EXPECT_NEAR(Vector3::Distance(w->transform().position(), s.position), 0, 0.02f);
    EXPECT_TRUE(s.grounded);
    EXPECT_NEAR(s.position.y, 0.35f, 0.05f) << "the wheel's centre is a radius above the ground";
    EXPECT_NEAR(s.position.x, -0.8f, 0.05f);
}

TEST_F(Driving, DeactivatedVehicleComesBackDriveable) {
    // The car spends five steps inactive, then gets half a second to settle on its wheels again
    // before it is driven.
    car->SetActive(false);
    Step(5);
    car->SetActive(true);
    Seconds(0.5f);
    Drive(0, 1, 0, 0, 1.0f);
    EXPECT_GT(vehicle->speedKmh(), 5.0f);
}

// ---- the standard input ----

class StandardInput : public ::testing::Test {
protected:
    void SetUp() override {
        Input::ClearScripted();
        GameObject* car = GameObject::Create("Car");
        auto* rb = car->AddComponent<Rigidbody>();
        // There is no ground here, so gravity is off to keep the car from falling, and the speed
        // given by Roll is the only motion.
        rb->SetUseGravity(false);
        body = rb;
        vehicle = car->AddComponent<VehicleController>();
        input = GameObject::Create("Controls")->AddComponent<VehicleStandardInput>();
        input->SetTarget(vehicle);
    }
    void TearDown() override { Input::ClearScripted(); }
    void Roll(float speed) { body->SetVelocity({0, 0, speed}); }

    Engine engine;
    Rigidbody* body = nullptr;
    VehicleController* vehicle = nullptr;
    VehicleStandardInput* input = nullptr;
};

struct ThrottleCase {
    const char* name;
    // speed is along the car's forward axis in m/s, negative when rolling back; forward and
    // reverse are the two throttle fields.
    float speed, forward, reverse;
    // The expected throttle and brake inputs at the vehicle; a negative drive means reverse.
    float drive, brake;
};

// ctest lists the printed parameter beside each case: the name, not the bytes.
void PrintTo(const ThrottleCase& c, std::ostream* os) { *os << c.name; }

class Throttles : public StandardInput, public ::testing::WithParamInterface<ThrottleCase> {};

// A throttle that agrees with the motion, or a car at rest, drives; one against the motion brakes
// instead. Rolling at 5 with reverse 1 gives throttle 0 and brake 1, while the same reverse at -5
// gives throttle -1 and brake 0.
TEST_P(Throttles, DriveOrBrakeByTheDirectionOfMotion) {
    const ThrottleCase& c = GetParam();
    Roll(c.speed);
    input->forwardThrottle = c.forward;
    input->reverseThrottle = c.reverse;
    // A tick of zero length passes the input on without giving the car time to change speed.
    engine.Tick(0.0);
    EXPECT_FLOAT_EQ(vehicle->throttleInput(), c.drive);
    EXPECT_FLOAT_EQ(vehicle->brakeInput(), c.brake);
}

INSTANTIATE_TEST_SUITE_P(Cases, Throttles,
                         ::testing::Values(ThrottleCase{"StandingForward", 0, 1, 0, 1, 0},
                                           ThrottleCase{"StandingReverse", 0, 0, 0.5f, -0.5f, 0},
                                           ThrottleCase{"ForwardKeepsDriving", 5, 0.7f, 0, 0.7f, 0},
                                           ThrottleCase{"ReverseWhileRollingForwardBrakes", 5, 0, 1, 0, 1},
                                           ThrottleCase{"ForwardWhileRollingBackBrakes", -5, 0.6f, 0, 0,
                                                        0.6f},
                                           ThrottleCase{"ReverseWhileRollingBackDrives", -5, 0, 1, -1, 0},
                                           ThrottleCase{"ThrottlesAreClamped", 0, 2.5f, 0, 1, 0},
                                           ThrottleCase{"NegativeThrottleIsNone", 5, -3, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandardInput, SteerIsClampedAndBrakeIsTheHandBrake) {
    input->steer = -4;
    // The brake field goes to the hand brake; the vehicle's ordinary brake is fed by the throttles
    // working against the motion, so it stays at 0 here.
    input->brake = 1;
    engine.Tick(0.0);
    EXPECT_FLOAT_EQ(vehicle->steerInput(), -1.0f);
    EXPECT_FLOAT_EQ(vehicle->handBrakeInput(), 1.0f);
    EXPECT_FLOAT_EQ(vehicle->brakeInput(), 0.0f);
}

TEST_F(StandardInput, OnScreenAxesWinWhileNotZero) {
    input->steer = 0.25f;
    input->forwardThrottle = 0.5f;
    // A nonzero axis replaces the field and is not added to it: the steer becomes -0.75, not -0.5.
    Input::SetAxis("Vehicle Steer", -0.75f);
    Input::SetAxis("Vehicle Throttle", 1.0f);
    engine.Tick(0.0);
    EXPECT_FLOAT_EQ(vehicle->steerInput(), -0.75f);
    EXPECT_FLOAT_EQ(vehicle->throttleInput(), 1.0f);
    Input::SetAxis("Vehicle Steer", 0.0f);
    engine.Tick(0.0);
    EXPECT_FLOAT_EQ(vehicle->steerInput(), 0.25f) << "the field again once the axis is back at 0";
    Input::SetAxis("Vehicle Handbrake", 1.0f);
    engine.Tick(0.0);
    EXPECT_FLOAT_EQ(vehicle->handBrakeInput(), 1.0f);
}

TEST_F(StandardInput, SwitchingTargetsReleasesTheOldVehicle) {
    input->forwardThrottle = 1;
    input->steer = 1;
    engine.Tick(0.0);
    ASSERT_FLOAT_EQ(vehicle->throttleInput(), 1.0f);
    GameObject* other = GameObject::Create("Other");
    other->AddComponent<Rigidbody>()->SetUseGravity(false);
    auto* second = other->AddComponent<VehicleController>();
    input->SetTarget(second);
    // Read before any tick, so SetTarget itself must zero the old vehicle. Otherwise it would keep
    // the last throttle and steer, as nothing feeds it any more.
    EXPECT_FLOAT_EQ(vehicle->throttleInput(), 0.0f);
    EXPECT_FLOAT_EQ(vehicle->steerInput(), 0.0f);
    engine.Tick(0.0);
    // The fields keep their values across the switch, so the new vehicle gets the held throttle at
    // the next tick.
    EXPECT_FLOAT_EQ(second->throttleInput(), 1.0f);
    input->SetTarget(nullptr);
    EXPECT_EQ(input->target(), nullptr);
    EXPECT_FLOAT_EQ(second->throttleInput(), 0.0f);
    engine.Tick(0.0); // nothing to drive: nothing happens
}

TEST_F(StandardInput, VehicleWithoutABodyGetsOne) {
    GameObject* bare = GameObject::Create("Bare");
    auto* v = bare->AddComponent<VehicleController>();
    // No frame has run yet, so the body must be there as soon as AddComponent returns.
    EXPECT_NE(v->rigidbody(), nullptr);
}

} // namespace
