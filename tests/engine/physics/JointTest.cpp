/*
 * These tests hang bodies on hinge and cone-twist joints and check that the anchor stays on its
 * pivot, that angles keep within their limits and that the world's constraint count follows the
 * life of both bodies. Most of them build on a rod whose end lies at the pivot (0, 5, 0) and a
 * kinematic block placed there. A joint's fields are filled in after it is added and before the
 * next Step, after which the constraint is expected to exist.
 */
#include "engine/physics/Joint.h"

#include "PhysicsFixture.h"

#include <cmath>

using namespace engine;
using namespace test;

namespace {

constexpr float kDeg = 180.0f / 3.14159265f;

class JointTest : public PhysicsTest {
protected:
    // Swing angles depend on gravity, so it is set here for every joint test.
    JointTest() { Physics::SetGravity({0, -9.81f, 0}); }

    // A rod 1 m long lying along +x from a pivot at (0, 5, 0); its joint's anchor is (-0.5, 0, 0).
    Rigidbody* Rod() {
        GameObject* o = Object("Rod", {0.5f, 5, 0});
        o->AddComponent<BoxCollider>()->SetSize({1, 0.1f, 0.1f});
        auto* rb = o->AddComponent<Rigidbody>();
        // Drag would eat the swing, and the free pendulum could not climb to the far side.
        rb->SetAngularDrag(0);
        return rb;
    }
    // A kinematic block at the pivot, for joints between two bodies.
    Rigidbody* Anchor() {
        GameObject* o = Object("Anchor", {0, 5, 0});
        o->AddComponent<BoxCollider>()->SetSize({0.1f, 0.1f, 0.1f});
        auto* rb = o->AddComponent<Rigidbody>();
        // Kinematic, so the hanging rod cannot pull the pivot away.
        rb->SetIsKinematic(true);
        return rb;
    }
};

struct HingeCase {
    const char* name;
    bool toBody; // joined to a kinematic block, not the world
    bool limited;
    // In degrees from the starting pose; ignored unless limited is set.
    float minAngle, maxAngle;
};

void PrintTo(const HingeCase& c, std::ostream* os) { *os << c.name; }

class HingePendulum : public JointTest, public ::testing::WithParamInterface<HingeCase> {};

// The rod starts level at 0 degrees, hangs straight down at -90 and, if free, swings up towards
// -180. Each of the 200 steps checks the distance to the pivot, the plane of the swing and the
// angle, so a short slip is caught as well as a wrong end pose.
TEST_P(HingePendulum, StaysOnItsCircleAndInsideItsLimits) {
    const HingeCase& c = GetParam();
    Rigidbody* bob = Rod();
    // Without a connected body the hinge holds the rod to a fixed point in the world.
    Rigidbody* anchor = c.toBody ? Anchor() : nullptr;
    auto* hinge = bob->gameObject().AddComponent<HingeJoint>();
    hinge->connectedBody = anchor;
    hinge->anchor = {-0.5f, 0, 0};
    hinge->axis = {0, 0, 1};
    if (c.limited) hinge->SetLimits(c.minAngle, c.maxAngle);
    Step();
    EXPECT_TRUE(hinge->IsActive());
    float lowest = 0, highest = -1000;
    for (int i = 0; i < 200; ++i) {
        Step();
        const Vector3 p = bob->transform().position() - Vector3{0, 5, 0};
        ASSERT_NEAR(p.Magnitude(), 0.5f, 0.02f) << "step " << i;
        ASSERT_NEAR(p.z, 0, 0.01f) << "it turns about z only";
        // The centre could stay on its circle while the rod itself is turned wrongly; following
        // the anchored end rules that out.
        const Vector3 end = bob->transform().TransformPoint({-0.5f, 0, 0});
        ASSERT_LT(Vector3::Distance(end, {0, 5, 0}), 0.04f) << "step " << i << ": its end stays on the pivot";
        // The angle is measured from the rod's own direction, apart from the joint: pointing down,
        // (0, -1) gives atan2 = -90. Starting from rest, the rod lacks the energy to pass -180,
        // where atan2 would jump to +180.
        const Vector3 along = bob->rotation() * Vector3::Right();
        const float geometric = std::atan2(along.y, along.x) * kDeg;
        ASSERT_NEAR(hinge->angle(), geometric, 1.0f) << "step " << i;
        lowest = std::min(lowest, geometric);
        highest = std::max(highest, geometric);
        // Limits may give a little under load. With a minimum of -40, no step may go below -45,
        // yet the check after the loop wants the rod to get below -37, so it must really lean on
        // the limit.
        if (c.limited) {
            ASSERT_GE(geometric, c.minAngle - 5.0f) << "step " << i;
            ASSERT_LE(geometric, c.maxAngle + 5.0f) << "step " << i;
        }
    }
    if (c.limited)
        EXPECT_LT(lowest, c.minAngle + 3.0f) << "it falls against its lower limit";
    else
        EXPECT_LT(lowest, -170.0f) << "free, it swings right through the bottom";
}

INSTANTIATE_TEST_SUITE_P(Joints, HingePendulum,
                         ::testing::Values(HingeCase{"FreeToTheWorld", false, false, 0, 0},
                                           HingeCase{"LimitedToTheWorld", false, true, -40, 30},
                                           HingeCase{"LimitedToABody", true, true, -60, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JointTest, AConeTwistJointKeepsTheChildWithinItsSwingCone) {
    struct Cone {
        float swing1, swing2;
        Vector3 kick; // angular velocity given to the child
    };
    // Each round builds its own anchor and arm at the same place: one falls by gravity alone, the
    // others also get a spin, within cones of unequal width.
    for (const Cone& c : {Cone{30, 30, {0, 0, 0}}, Cone{20, 50, {0, 6, 0}}, Cone{40, 15, {3, 3, 0}}}) {
        Rigidbody* anchor = Anchor();
        GameObject* o = Object("Arm", {0.5f, 5, 0});
        o->AddComponent<BoxCollider>()->SetSize({1, 0.1f, 0.1f});
        auto* arm = o->AddComponent<Rigidbody>();
        auto* cone = o->AddComponent<ConeTwistJoint>();
        cone->connectedBody = anchor;
        cone->anchor = {-0.5f, 0, 0};
        cone->axis = {1, 0, 0};
        cone->swingAxis = {0, 1, 0};
        cone->SetLimits(c.swing1, c.swing2, 10);
        Step();
        arm->SetAngularVelocity(c.kick);
        // The check uses the wider of the two swings whatever the direction: for 20 and 50, up to
        // 54 degrees pass.
        const float widest = std::max(c.swing1, c.swing2);
        float most = 0;
        for (int i = 0; i < 150; ++i) {
            Step();
            const Vector3 along = arm->rotation() * Vector3::Right();
            // Rounding can push the value slightly past 1, and acos would then return NaN.
            const float off = std::acos(std::clamp(along.x, -1.0f, 1.0f)) * kDeg;
            most = std::max(most, off);
            ASSERT_LE(off, widest + 4.0f) << c.swing1 << "/" << c.swing2 << " step " << i;
            const Vector3 end = o->transform().TransformPoint({-0.5f, 0, 0});
            ASSERT_NEAR(Vector3::Distance(end, {0, 5, 0}), 0, 0.03f) << "the arm stays on its pivot";
        }
        EXPECT_GT(most, std::min(c.swing1, c.swing2) - 4.0f) << "gravity takes it to the cone's edge";
        // Both go, followed by a step that carries out the removal, so the next round does not
        // start inside old bodies.
        Destroy(&anchor->gameObject());
        Destroy(o);
        Step();
    }
}

// Whichever part disappears, the constraint must go with it, since it would otherwise act on
// something that no longer exists. Each round first confirms a count of 1, then expects 0.
TEST_F(JointTest, DestroyingEitherSideRemovesTheConstraint) {
    enum class Gone { OwnBody, ConnectedBody, Joint, OwnObjectInactive };
    for (Gone gone : {Gone::OwnBody, Gone::ConnectedBody, Gone::Joint, Gone::OwnObjectInactive}) {
        Rigidbody* anchor = Anchor();
        // Both sides are dynamic here; without gravity the anchor does not simply fall.
        anchor->SetIsKinematic(false);
        anchor->SetUseGravity(false);
        Rigidbody* bob = Rod();
        auto* hinge = bob->gameObject().AddComponent<HingeJoint>();
        hinge->connectedBody = anchor;
        hinge->anchor = {-0.5f, 0, 0};
        hinge->axis = {0, 0, 1};
        Step(5);
        ASSERT_EQ(PhysicsWorld::Get().constraintCount(), 1);
        GameObject* bobObject = &bob->gameObject(); // outlives the body when only the body goes
        switch (gone) {
        case Gone::OwnBody:
            // Removes the Rigidbody alone; its object and the joint component stay.
            Destroy(bob);
            break;
        case Gone::ConnectedBody:
            Destroy(&anchor->gameObject());
            break;
        case Gone::Joint:
            Destroy(hinge);
            break;
        case Gone::OwnObjectInactive:
            bob->gameObject().SetActive(false);
            break;
        }
        Step(5);
        EXPECT_EQ(PhysicsWorld::Get().constraintCount(), 0) << int(gone);
        // Deactivating is the one case that can be undone: the joint must rebuild its constraint
        // by itself.
        if (gone == Gone::OwnObjectInactive) {
            bobObject->SetActive(true);
            Step();
            EXPECT_EQ(PhysicsWorld::Get().constraintCount(), 1) << "back with its object";
        }
        Destroy(bobObject);
        // In the ConnectedBody round the anchor is already gone and its pointer must not be used.
        if (gone != Gone::ConnectedBody) Destroy(&anchor->gameObject());
        Step();
        EXPECT_EQ(PhysicsWorld::Get().constraintCount(), 0);
    }
}

// A joint cannot move two kinematic bodies, so it stays out of the world. As soon as one turns
// dynamic, the next step must create the constraint, and after 50 more steps the rod still hangs
// on its pivot.
TEST_F(JointTest, JointsBetweenKinematicBodiesWaitUntilOneOfThemMoves) {
    Rigidbody* anchor = Anchor();
    Rigidbody* bob = Rod();
    bob->SetIsKinematic(true);
    auto* cone = bob->gameObject().AddComponent<ConeTwistJoint>();
    cone->connectedBody = anchor;
    cone->anchor = {-0.5f, 0, 0};
    Step(3);
    EXPECT_FALSE(cone->IsActive()) << "an animated figure's joints cost the step nothing";
    EXPECT_EQ(PhysicsWorld::Get().constraintCount(), 0);
    bob->SetIsKinematic(false);
    Step();
    EXPECT_TRUE(cone->IsActive());
    Step(50);
    EXPECT_NEAR(Vector3::Distance(bob->transform().TransformPoint({-0.5f, 0, 0}), {0, 5, 0}), 0, 0.03f);
}

} // namespace
