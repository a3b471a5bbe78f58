/*
 * These tests run real simulation steps and check how rigid bodies fall, rest, take forces, obey
 * constraints and exchange poses with their transforms. The usual path is to build objects through
 * the fixture's helpers, set the body up, advance with Step or Seconds, then read the transform or
 * the body's velocity. Groups that differ only in data are parameterised: a small struct holds the
 * input and the expected number, and a list of named values feeds it in. Expected values are
 * worked out by hand from the 0.02 s step, so changing the step length breaks many of them.
 */
#include "PhysicsFixture.h"

using namespace engine;
using namespace test;

namespace {

// Slack in metres for resting positions: contacts settle close to the ideal height, not on it to
// the last bit.
constexpr float kTol = 0.03f;

// A way to build colliders on a fresh object and the height at which that object's origin must
// come to rest. The height belongs to the origin, not to the collider, which matters when the
// shape is offset from it.
struct RestCase {
    const char* name;
    // Runs before the Rigidbody is added, so a case can shape or scale the object and give it
    // children first.
    std::function<void(GameObject&)> addShape;
    float restHeight; // centre above the ground's top
};

// ctest lists the printed parameter beside each case: the name, not the bytes.
void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

class BodyRest : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {};

// The longest drop is 3.5 m, from 4 to 0.5, and takes about sqrt(2 * 3.5 / 9.81) = 0.84 s. The 4 s
// that follow leave over three seconds to settle before height, drift and speed are read.
TEST_P(BodyRest, FallsAndComesToRestOnTheGround) {
    Ground();
    GameObject* o = Object("Body", {0, 4, 0});
    GetParam().addShape(*o);
    auto* rb = o->AddComponent<Rigidbody>();
    Step(1);
    EXPECT_LT(o->transform().position().y, 4.0f) << "the transform follows the body";
    Seconds(4);
    EXPECT_NEAR(o->transform().position().y, GetParam().restHeight, kTol);
    EXPECT_NEAR(o->transform().position().x, 0, kTol);
    // Height alone would also pass for a body that happens to cross its resting place while still
    // moving.
    EXPECT_LT(rb->velocity().Magnitude(), 0.05f);
}

// Each height is the distance from the origin down to the lowest point of the shape. The sphere
// gives its radius 0.5, and the box of height 2 gives half of that, 1.0. The plain capsule relies
// on the collider's default size reaching 1.0 below its centre.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BodyRest,
    ::testing::Values(
        RestCase{"Sphere", [](GameObject& o) { o.AddComponent<SphereCollider>()->SetRadius(0.5f); }, 0.5f},
        RestCase{"Box",
                 [](GameObject& o) {
                     o.AddComponent<BoxCollider>()->SetSize({1, 2, 1});
                 },
                 1.0f},
        RestCase{"Capsule", [](GameObject& o) { o.AddComponent<CapsuleCollider>(); }, 1.0f},
        RestCase{"ChildBoxBelowTheBody",
                 [](GameObject& o) {
                     // The body sits on the parent while the only collider is on this child. Its
                     // centre is 1 below the origin and a default box reaches 0.5 further, so the
                     // origin rests at 1 + 0.5 = 1.5.
                     GameObject* c = GameObject::Create("Foot", &o.transform());
                     c->transform().SetLocalPosition({0, -1, 0});
                     c->AddComponent<BoxCollider>();
                 },
                 1.5f},
        RestCase{"ScaledBox",
                 [](GameObject& o) {
                     // The collider must take the object's scale into account: a default box has
                     // half height 0.5, doubled to 1.0.
                     o.transform().SetLocalScale({2, 2, 2});
                     o.AddComponent<BoxCollider>();
                 },
                 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// The table is 1 high and centred at 0.5, so its top is at 1.0. The ball's radius of 0.5 puts its
// centre at 1.5. There is no ground here, so a ball that misses the table keeps falling.
TEST_F(PhysicsTest, BodyRestsOnAnotherBodyOnAStaticBox) {
    StaticBox("Table", {0, 0.5f, 0}, {2, 1, 2});
    Rigidbody* crate = Ball("Ball", {0, 3, 0});
    Seconds(3);
    EXPECT_NEAR(crate->transform().position().y, 1.5f, kTol);
}

// A named set of locks; the test works out from the flags which axes must hold still, so no
// expected values are stored.
struct FreezeCase {
    const char* name;
    RigidbodyConstraints constraints;
};

void PrintTo(const FreezeCase& c, std::ostream* os) { *os << c.name; }

class Freeze : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

// Pushes the body along and around all three axes, then checks every axis both ways: a locked one
// must hold its value and a free one must have changed. A lock that catches too many axes
// therefore fails as well as one that leaks.
TEST_P(Freeze, FrozenAxesDoNotMoveOrTurn) {
    Physics::SetGravity({0, -9.81f, 0});
    Rigidbody* rb = Ball("Body", {1, 5, 2});
    rb->SetConstraints(GetParam().constraints);
    rb->SetVelocity({1, 2, 3});
    rb->SetAngularVelocity({1, 2, 3});
    Step(1);
    // Velocities were set before the first step and forces come after it, so the locks are tried
    // against both ways of moving a body.
    rb->AddForce({5, 5, 5});
    rb->AddTorque({1, 1, 1});
    // The y axis starts upwards at about 2 m/s against gravity and is back near its starting
    // height after some 0.43 s. At about 0.52 s in all it is clearly below, which the inequality
    // for a free y axis relies on; mind this when changing the duration.
    Seconds(0.5f);
    RigidbodyConstraints c = GetParam().constraints;
    Vector3 p = rb->transform().position(), w = rb->angularVelocity();
    const Vector3 start{1, 5, 2};
    // Index i must mean the same axis here, in the rotation flags below and in the vectors p and
    // w.
    const RigidbodyConstraints pos[3] = {RigidbodyConstraints::FreezePositionX,
                                         RigidbodyConstraints::FreezePositionY,
                                         RigidbodyConstraints::FreezePositionZ};
    const RigidbodyConstraints rot[3] = {RigidbodyConstraints::FreezeRotationX,
                                         RigidbodyConstraints::FreezeRotationY,
                                         RigidbodyConstraints::FreezeRotationZ};
    for (int i = 0; i < 3; ++i) {
        if (HasAny(c, pos[i]))
            EXPECT_FLOAT_EQ(p[i], start[i]) << "axis " << i;
        else
            EXPECT_NE(p[i], start[i]) << "axis " << i;
        if (HasAny(c, rot[i]))
            EXPECT_FLOAT_EQ(w[i], 0.0f) << "axis " << i;
        else
            EXPECT_NE(w[i], 0.0f) << "axis " << i;
    }
}

// RotationXAndPositionZ shows that the two kinds of lock are separate: for x the position must
// change while the spin stays 0, for z the position must stay 2 while the spin does not, and y is
// free in both.
INSTANTIATE_TEST_SUITE_P(
    Constraints, Freeze,
    ::testing::Values(FreezeCase{"None", RigidbodyConstraints::None},
                      FreezeCase{"PositionY", RigidbodyConstraints::FreezePositionY},
                      FreezeCase{"PositionXZ", RigidbodyConstraints::FreezePositionX |
                                                   RigidbodyConstraints::FreezePositionZ},
                      FreezeCase{"Rotation", RigidbodyConstraints::FreezeRotation},
                      FreezeCase{"RotationXAndPositionZ", RigidbodyConstraints::FreezeRotationX |
                                                              RigidbodyConstraints::FreezePositionZ},
                      FreezeCase{"All", RigidbodyConstraints::FreezeAll}),
    [](const auto& info) { return std::string(info.param.name); });

struct ForceCase {
    const char* name;
    ForceMode mode;
    // Velocity gained along x, in m/s.
    float expectedDeltaV; // for 10 N on 2 kg over one 0.02 s step
};

void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }

class Forces : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

// A force is stored when added, applied by the next step and then dropped. The three velocity
// checks look at the moments before, just after and one step later.
TEST_P(Forces, EachModeChangesVelocityAtTheNextStep) {
    Rigidbody* rb = Ball("Body", {0, 5, 0}, 0.5f, 2.0f);
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0);
    Step(1);
    rb->AddForce({10, 0, 0}, GetParam().mode);
    EXPECT_FLOAT_EQ(rb->velocity().x, 0.0f) << "nothing happens before the step";
    Step(1);
    EXPECT_NEAR(rb->velocity().x, GetParam().expectedDeltaV, 1e-4f);
    // No force is added for this step. One left over from before would double the result, for
    // example from 0.1 to 0.2 in Force mode.
    Step(1);
    EXPECT_NEAR(rb->velocity().x, GetParam().expectedDeltaV, 1e-4f) << "a force lasts one step";
}

// Force divides by mass and multiplies by time: 10 / 2 * 0.02 = 0.1. Acceleration skips the mass
// and gives 0.2, Impulse skips the time and gives 5, and VelocityChange skips both and gives 10.
INSTANTIATE_TEST_SUITE_P(Modes, Forces,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 10.0f / 2.0f * 0.02f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 10.0f * 0.02f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 10.0f / 2.0f},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The impulse acts 1 m to the side of the centre. The linear part must be the same as for a
// central push, 1 / 1 kg = 1 m/s along z, with the spin coming on top of it.
TEST_F(PhysicsTest, ForceAtAnOffsetPointAlsoTurnsTheBody) {
    Rigidbody* rb = Ball("Body", {0, 5, 0});
    rb->SetUseGravity(false);
    Step(1);
    rb->AddForceAtPosition({0, 0, 1}, {1, 5, 0}, ForceMode::Impulse);
    // A zero force must add nothing, so the z velocity expected below is still that of the impulse
    // alone.
    rb->AddRelativeForce({0, 0, 0});
    Step(1);
    EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-4f);
    // r = +x, F = +z: r x F = -y
    EXPECT_LT(rb->angularVelocity().y, -0.1f);
}

// Where the body stands relative to the blast at (0, 10, 0), and the speed it must leave with.
struct ExplosionCase {
    const char* name;
    Vector3 bodyAt;
    float expectedSpeed; // force 10 impulse on 1 kg, radius 4
};

void PrintTo(const ExplosionCase& c, std::ostream* os) { *os << c.name; }

class Explosion : public PhysicsTest, public ::testing::WithParamInterface<ExplosionCase> {};

// The push shrinks in a straight line from full force at the centre to nothing at the radius, and
// points from the centre to the body. Gravity is off so that the blast is the sole source of
// speed.
TEST_P(Explosion, PushesAwayFromTheCentreWithLinearFalloff) {
    Rigidbody* rb = Ball("Body", GetParam().bodyAt);
    rb->SetUseGravity(false);
    Step(1);
    // The fourth argument is the upwards modifier; at 0 the push stays on the line from centre to
    // body, as the direction check needs.
    rb->AddExplosionForce(10.0f, {0, 10, 0}, 4.0f, 0.0f, ForceMode::Impulse);
    Step(1);
    Vector3 v = rb->velocity();
    EXPECT_NEAR(v.Magnitude(), GetParam().expectedSpeed, 1e-3f);
    // A body that was not pushed has no direction to compare.
    if (GetParam().expectedSpeed > 0) {
        Vector3 away = (GetParam().bodyAt - Vector3(0, 10, 0)).Normalized();
        EXPECT_NEAR(Vector3::Dot(v.Normalized(), away), 1.0f, 1e-4f);
    }
}

// Speeds follow 10 * (1 - distance / 4): at 1 m that is 10 * 0.75 = 7.5, at 3 m it is 2.5. At 4 m
// it reaches 0, and at 5 m it must stay 0 instead of turning negative and pulling the body in.
INSTANTIATE_TEST_SUITE_P(Distances, Explosion,
                         ::testing::Values(ExplosionCase{"OneMetreAside", {1, 10, 0}, 7.5f},
                                           ExplosionCase{"TwoMetresBehind", {0, 10, -2}, 5.0f},
                                           ExplosionCase{"ThreeMetresAbove", {0, 13, 0}, 2.5f},
                                           ExplosionCase{"AtTheRadius", {0, 10, 4}, 0.0f},
                                           ExplosionCase{"BeyondTheRadius", {5, 10, 0}, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Body and blast are at the same height, so without the modifier the push would have no y part at
// all. The modifier may tilt the push but not strengthen it: the speed stays 10.
TEST_F(PhysicsTest, ExplosionUpwardsModifierLiftsBodiesBesideIt) {
    Rigidbody* rb = Ball("Body", {2, 10, 0});
    rb->SetUseGravity(false);
    Step(1);
    rb->AddExplosionForce(10.0f, {0, 10, 0}, 0.0f, 3.0f, ForceMode::Impulse);
    Step(1);
    EXPECT_NEAR(rb->velocity().Magnitude(), 10.0f, 1e-3f) << "radius 0: no falloff";
    EXPECT_GT(rb->velocity().y, 0.5f);
    EXPECT_GT(rb->velocity().x, 0.5f);
}

// A transform written between steps is taken over by the body at the next step, which then moves
// on from there: 10 + 1 m/s * 0.02 s = 10.02. With gravity off, y must stay at exactly the height
// that was set.
TEST_F(PhysicsTest, SettingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
    Rigidbody* rb = Ball("Body", {0, 5, 0});
    rb->SetUseGravity(false);
    rb->SetVelocity({1, 0, 0});
    Step(1);
    rb->transform().SetPosition({10, 20, 30});
    Step(1);
    EXPECT_NEAR(rb->transform().position().x, 10.02f, 1e-3f);
    EXPECT_NEAR(rb->transform().position().y, 20.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
}

// The pusher's front face starts at -2.5 and the crate's near face at -0.5, so contact comes after
// 2 m, or 40 of the 100 moves. The rest of the way drives the crate along. The pusher ends at -3 +
// 100 * 0.05 = 2 with its front at 2.5, which puts the crate's centre near 3.
TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformPushesOthersAndReportsItsVelocity) {
    Ground();
    GameObject* pusher = Object("Pusher", {-3, 1, 0});
    pusher->AddComponent<BoxCollider>()->SetSize({1, 2, 2});
    auto* kin = pusher->AddComponent<Rigidbody>();
    // A kinematic body takes its pose from the transform; its velocity is worked out from how far
    // the transform moved during the step.
    kin->SetIsKinematic(true);
    GameObject* crate = Object("Crate", {0, 0.5f, 0});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>();
    Step(5);
    for (int i = 0; i < 100; ++i) {
        pusher->transform().Translate({0.05f, 0, 0}, Space::World);
        Step(1);
    }
    EXPECT_NEAR(kin->velocity().x, 2.5f, 0.05f) << "0.05 m per 0.02 s step";
    EXPECT_NEAR(pusher->transform().position().x, 2.0f, 1e-4f)
        << "the kinematic body never writes its transform";
    EXPECT_GT(crate->transform().position().x, 2.4f) << "pushed ahead of the pusher";
}

// The whole distance is covered in the next step, so the body reports 1 m / 0.02 s = 50 m/s.
TEST_F(PhysicsTest, MovePositionSweepsAKinematicBodyThere) {
    Rigidbody* rb = Ball("Body", {0, 5, 0});
    rb->SetIsKinematic(true);
    Step(1);
    rb->MovePosition({1, 5, 0});
    Step(1);
    EXPECT_NEAR(rb->transform().position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 50.0f, 0.01f);
}

// Freezing holds a body against the simulation, not against its parent: 50 moves of 0.1 carry the
// rider to z = 5. Its y stays 3 although gravity is on and the van is at 2, since Object takes a
// position in the world even when it is given a parent.
TEST_F(PhysicsTest, FrozenBodyRidesOnItsMovingParent) {
    GameObject* van = Object("Van", {0, 2, 0});
    GameObject* rider = Object("Rider", {0, 3, 0}, &van->transform());
    rider->AddComponent<CapsuleCollider>();
    auto* rb = rider->AddComponent<Rigidbody>();
    rb->SetConstraints(RigidbodyConstraints::FreezeAll);
    for (int i = 0; i < 50; ++i) {
        van->transform().Translate({0, 0, 0.1f});
        Step(1);
    }
    EXPECT_NEAR(rider->transform().position().z, 5.0f, 1e-3f);
    EXPECT_NEAR(rider->transform().position().y, 3.0f, 1e-3f);
}

TEST_F(PhysicsTest, TimeScaleZeroPausesPhysics) {
    Rigidbody* rb = Ball("Body", {0, 5, 0});
    Step(1);
    float y = rb->transform().position().y;
    // The scale is global to the engine, not a setting of this body. The comparison after the
    // steps is exact because no simulated time may pass at all.
    Time::SetTimeScale(0);
    Step(20);
    EXPECT_EQ(rb->transform().position().y, y);
    Time::SetTimeScale(1);
    Step(1);
    EXPECT_LT(rb->transform().position().y, y);
}

// The body hangs in mid-air, so gravity alone must not wake it. Exact equality shows that it is
// left out of the simulation, not merely slowed down.
TEST_F(PhysicsTest, SleepingBodyStaysUntilWoken) {
    Rigidbody* rb = Ball("Body", {0, 5, 0});
    Step(1);
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    float y = rb->transform().position().y;
    Step(10);
    EXPECT_EQ(rb->transform().position().y, y);
    rb->WakeUp();
    Step(2);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_LT(rb->transform().position().y, y);
}

TEST_F(PhysicsTest, InterpolatedBodyIsShownBetweenSteps) {
    Rigidbody* plain = Ball("Plain", {0, 50, 0});
    Rigidbody* smooth = Ball("Smooth", {5, 50, 0});
    smooth->SetInterpolation(RigidbodyInterpolation::Interpolate);
    // Frames as long as a step come first, so the interpolated body has earlier poses to blend by
    // the time counting starts.
    engine.RunFrames(4, 0.02);
    // Half-step frames: the plain body moves every other frame, the smooth one every frame.
    int plainMoves = 0, smoothMoves = 0;
    float py = plain->transform().position().y, sy = smooth->transform().position().y;
    for (int i = 0; i < 10; ++i) {
        // Ten frames of 0.01 s hold five steps of 0.02 s, which gives the expected 5 and 10 moves.
        engine.Tick(0.01);
        plainMoves += plain->transform().position().y != py;
        smoothMoves += smooth->transform().position().y != sy;
        py = plain->transform().position().y;
        sy = smooth->transform().position().y;
    }
    EXPECT_EQ(plainMoves, 5);
    EXPECT_EQ(smoothMoves, 10);
    // position() on the body is the simulated pose, while the transform carries the pose that is
    // shown. Interpolation may change the latter alone.
    EXPECT_NEAR(smooth->position().y, plain->position().y, 1e-4f) << "the simulation itself is the same";
}

// Both balls fall 2.5 m, which takes about 0.71 s or 36 steps, and their highest points after
// landing are compared over 150 steps.
TEST_F(PhysicsTest, BouncinessDecidesHowHighABallComesBack) {
    auto bouncy = std::make_shared<PhysicMaterial>();
    bouncy->bounciness = 1.0f;
    // The larger value of the touching pair wins, so the ground's own material cannot lower the
    // ball's 1.0.
    bouncy->bounceCombine = PhysicMaterialCombine::Maximum;
    Ground();
    Rigidbody* dead = Ball("Dead", {-2, 3, 0});
    Rigidbody* live = Ball("Live", {2, 3, 0});
    live->GetComponent<SphereCollider>()->SetMaterial(bouncy);
    float deadTop = 0, liveTop = 0;
    bool liveLanded = false;
    for (int i = 0; i < 150; ++i) {
        Step(1);
        // Moving upwards means it has bounced. Without this flag the starting height of 3 would
        // count as the top.
        if (live->velocity().y > 0) liveLanded = true;
        if (liveLanded) liveTop = std::max(liveTop, live->transform().position().y);
        // By this time the dead ball has long landed, so just its rebound counts; resting at 0.5,
        // it may rise less than 0.1.
        if (i > 60) deadTop = std::max(deadTop, dead->transform().position().y);
    }
    EXPECT_GT(liveTop, 2.0f);
    EXPECT_LT(deadTop, 0.6f);
}

TEST_F(PhysicsTest, BodyWithoutCollidersStillFalls) {
    GameObject* o = Object("Bare", {0, 5, 0});
    o->AddComponent<Rigidbody>();
    Seconds(1);
    // The exact fall in 1 s is 4.905 m. Stepping velocity before position at 0.02 s would fall 0.5
    // * 9.81 * 1.02 = 5.003 m, about 0.1 m more, so the tolerance cannot be much tighter.
    EXPECT_NEAR(o->transform().position().y, 5.0f - 0.5f * 9.81f, 0.15f);
}

// The counts are read without a step in between, so leaving the world must happen inside
// SetActive. The move made while inactive must be picked up on return, in place of the pose the
// body left with.
TEST_F(PhysicsTest, DeactivatedBodyLeavesTheWorldAndComesBackWhereItsTransformIs) {
    Rigidbody* rb = Ball("Body", {0, 5, 0});
    Step(1);
    EXPECT_EQ(PhysicsWorld::Get().bodyCount(), 1);
    rb->gameObject().SetActive(false);
    EXPECT_EQ(PhysicsWorld::Get().bodyCount(), 0);
    EXPECT_EQ(PhysicsWorld::Get().colliderCount(), 0);
    rb->transform().SetPosition({3, 8, 0});
    rb->gameObject().SetActive(true);
    Step(1);
    EXPECT_NEAR(rb->transform().position().x, 3.0f, 1e-4f);
    EXPECT_LT(rb->transform().position().y, 8.0f);
}

// One collider at the body's centre and several or an offset one take different shapes inside:
// rays, contacts and rest must not notice the switch either way.
TEST_F(PhysicsTest, BodyKeepsRestingAndHittingAsItsCollidersChange) {
    Ground();
    GameObject* crate = Object("Crate", {0, 3, 0});
    auto* box = crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>();
    Seconds(1.5f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);

    // Looks straight down at the given x from y = 5 and returns the first thing met, so a box
    // hides the ground beneath it.
    auto hitAt = [](float x) {
        RaycastHit hit;
        EXPECT_TRUE(Physics::Raycast({x, 5, 0}, {0, -1, 0}, hit, 10.0f));
        return hit;
    };
    // In the world the arm covers x from 1 to 2 and the crate from -0.5 to 0.5, so the rays at 1.5
    // and 0 each meet one of the two boxes.
    GameObject* arm = Object("Arm", {1.5f, 0.5f, 0}, &crate->transform());
    auto* armBox = arm->AddComponent<BoxCollider>();
    Step(1);
    EXPECT_EQ(hitAt(1.5f).collider, armBox);
    // The arm has no body of its own: its collider counts towards the crate's, and a hit must name
    // that one.
    EXPECT_EQ(hitAt(1.5f).rigidbody, crate->GetComponent<Rigidbody>());
    EXPECT_EQ(hitAt(0).collider, box);
    Seconds(0.5f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f) << "rests on both boxes";

    // Destruction waits for the end of the frame, so a step has to pass before the ray can reach
    // the ground here.
    Destroy(arm);
    Step(1);
    EXPECT_EQ(hitAt(1.5f).collider->gameObject().name(), "Ground");
    EXPECT_EQ(hitAt(0).collider, box);

    // The box now spans 0 to 1 above the origin, so its underside hangs 0.5 above the ground. The
    // crate has to drop until its origin is at 0 and its top at 1.
    box->SetCenter({0, 0.5f, 0});
    Seconds(1.5f);
    EXPECT_NEAR(crate->transform().position().y, 0.0f, 0.02f) << "the box now sits above the body's origin";
    EXPECT_NEAR(hitAt(0).point.y, 1.0f, 0.02f);
}

TEST_F(PhysicsTest, DebugLinesOutlineCollidersOnlyWhenSwitchedOn) {
    Ground();
    Ball("Body", {0, 5, 0});
    Step(1);
    EXPECT_TRUE(Physics::debugLines().lines().empty());
    Physics::debugLines().SetEnabled(true);
    Step(1);
    // A box has 12 edges, so the ground's outline alone accounts for this many lines.
    EXPECT_GE(Physics::debugLines().lines().size(), 12u);
    Physics::debugLines().AddLine({0, 0, 0}, {1, 0, 0}, Color::Red(), 1.0f);
    // Counted before switching off, since that empties the list at once.
    size_t withTimed = Physics::debugLines().lines().size();
    Physics::debugLines().SetEnabled(false);
    EXPECT_TRUE(Physics::debugLines().lines().empty());
    EXPECT_GT(withTimed, 12u);
}

} // namespace
