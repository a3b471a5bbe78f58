/*
 * These tests check which trigger and collision events reach which objects, in what order and how
 * often. Recorders on the objects write lines such as "zone.TriggerEnter(Mover)" to a shared log,
 * and Take hands over what has gathered since the last call, so each check sees just the events of
 * its own stretch. Where both sides of a pair report, the lines are sorted first, because the
 * order between the two is left open. Enter and Stay come out of steps, while an Exit caused by
 * switching something off arrives inside that very call.
 */
#include "PhysicsFixture.h"

using namespace engine;
using namespace test;

namespace {

// A static trigger zone at the origin and a kinematic ball moved by its transform along x.
class TriggerEvents : public PhysicsTest {
protected:
    // The zone spans -1 to 1 and the ball starts with its near side at -2.5, so nothing overlaps
    // yet. The closing step puts both into the simulation, and a test's first MoveTo is then a
    // real entry.
    void SetUp() override {
        zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2});
        zone->SetIsTrigger(true);
        Record(zone->gameObject(), "zone");
        mover = Ball("Mover", {-3, 0, 0});
        mover->SetIsKinematic(true);
        Record(mover->gameObject(), "mover");
        Step(1);
    }
    // Changes the transform alone; the overlap is not noticed until the next Step.
    void MoveTo(float x) { mover->transform().SetPosition({x, 0, 0}); }

    // Both belong to the scene. A test that destroys the mover must not use its pointer once the
    // frame has ended.
    BoxCollider* zone = nullptr;
    Rigidbody* mover = nullptr;
};

// Follows one visit from start to end: Enter once, Stay on every later step, Exit once, then
// silence. At x = 3 the ball's near side is at 2.5, well clear of the zone's edge at 1.
TEST_F(TriggerEvents, EnterStayExitReachBothObjectsInOrder) {
    EXPECT_TRUE(Take().empty());
    MoveTo(0);
    Step(1);
    EXPECT_EQ(Sorted(Take()), Sorted({"zone.TriggerEnter(Mover)", "mover.TriggerEnter(Zone)"}));
    for (int i = 0; i < 3; ++i) {
        Step(1);
        EXPECT_EQ(Sorted(Take()), Sorted({"zone.TriggerStay(Mover)", "mover.TriggerStay(Zone)"}));
    }
    MoveTo(3);
    Step(1);
    EXPECT_EQ(Sorted(Take()), Sorted({"zone.TriggerExit(Mover)", "mover.TriggerExit(Zone)"}));
    Step(3);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerEvents, DeactivatingInsideSendsExitOnceAndReactivatingEntersAgain) {
    MoveTo(0);
    Step(3);
    // Drops the Enter and Stay lines so that what follows can be compared exactly.
    Take();
    mover->gameObject().SetActive(false);
    EXPECT_EQ(Take(), (Lines{"zone.TriggerExit(Mover)"})) << "at once, and only to the side still active";
    Step(3);
    EXPECT_TRUE(Take().empty());
    mover->gameObject().SetActive(true);
    Step(1);
    EXPECT_EQ(Sorted(Take()), Sorted({"zone.TriggerEnter(Mover)", "mover.TriggerEnter(Zone)"}));
    // The same rule from the other side: now the mover is the active one and alone hears the Exit.
    zone->gameObject().SetActive(false);
    EXPECT_EQ(Take(), (Lines{"mover.TriggerExit(Zone)"}));
}

// Disabling a collider ends its pairs within the call, as deactivating does, but here both objects
// stay active and so both are told.
TEST_F(TriggerEvents, DisablingTheColliderSendsExit) {
    MoveTo(0);
    Step(3);
    Take();
    zone->SetEnabled(false);
    // The zone's object is still active, so it hears of it too.
    EXPECT_EQ(Sorted(Take()), Sorted({"mover.TriggerExit(Zone)", "zone.TriggerExit(Mover)"}));
    Step(2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerEvents, DestroyInsideSendsExitWhenTheObjectGoesAndNothingAfter) {
    MoveTo(0);
    Step(3);
    Take();
    // The object stays whole until the frame ends, so its pair is still alive and nothing may be
    // reported yet.
    Destroy(&mover->gameObject());
    EXPECT_TRUE(Take().empty()) << "destroying waits for the end of the frame";
    Step(1);
    Lines l = Take();
    ASSERT_FALSE(l.empty());
    // The step may still log Stay lines before the object goes, so the test asks for the Exit to
    // be last and single, not for an exact list.
    EXPECT_EQ(l.back(), "zone.TriggerExit(Mover)");
    EXPECT_EQ(std::count(l.begin(), l.end(), "zone.TriggerExit(Mover)"), 1);
    Step(3);
    EXPECT_TRUE(Take().empty());
    // A pair left behind here would keep referring to the destroyed ball.
    EXPECT_EQ(PhysicsWorld::Get().touchingPairCount(), 0);
}

// The handler destroys the other side while events are being handed out. The pair must still get
// its one Enter and one Exit on the zone's side, and the ball goes without an Exit of its own.
TEST_F(TriggerEvents, DestroyingFromInsideTheEnterHandlerIsSafe) {
    zone->GetComponent<EventRecorder>()->onTriggerEnter = [](Collider& other) {
        Destroy(&other.gameObject());
    };
    MoveTo(0);
    Step(2);
    Step(2);
    Lines l = Take();
    EXPECT_EQ(std::count(l.begin(), l.end(), "zone.TriggerEnter(Mover)"), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "zone.TriggerExit(Mover)"), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "mover.TriggerExit(Zone)"), 0)
        << "the destroyed side hears nothing";
}

// Unlike destroying, deactivating takes effect inside the handler, in the middle of the Enter. The
// pair therefore ends right there, and no Stay may follow for the zone.
TEST_F(TriggerEvents, DeactivatingFromInsideTheEnterHandlerEndsThePairOnce) {
    zone->GetComponent<EventRecorder>()->onTriggerEnter = [](Collider& other) {
        other.gameObject().SetActive(false);
    };
    MoveTo(0);
    Step(4);
    Lines l = Take();
    EXPECT_EQ(std::count(l.begin(), l.end(), "zone.TriggerEnter(Mover)"), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "zone.TriggerExit(Mover)"), 1);
    EXPECT_EQ(l.back(), "zone.TriggerExit(Mover)");
    EXPECT_EQ(std::count(l.begin(), l.end(), "zone.TriggerStay(Mover)"), 0);
}

// The wall lies wholly inside the zone, yet neither side has a body, and such a pair is not
// reported.
TEST_F(PhysicsTest, StaticTriggerAndStaticColliderNeverMeet) {
    BoxCollider* zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone->SetIsTrigger(true);
    Record(zone->gameObject(), "zone");
    BoxCollider* wall = StaticBox("Wall", {0, 0, 0}, {1, 1, 1});
    Record(wall->gameObject(), "wall");
    Step(5);
    EXPECT_TRUE(Take().empty());
}

// The ball touches the zone while its centre falls from 3 to 1, roughly 0.33 s or 16 steps; the
// list expected from Take shows a single Stay line for that whole passage. It ends at 0.5, resting
// on the ground, so the trigger did not hold it.
TEST_F(PhysicsTest, DynamicBodyEnteringATriggerFallsThroughIt) {
    Ground();
    BoxCollider* zone = StaticBox("Zone", {0, 2, 0}, {2, 1, 2});
    zone->SetIsTrigger(true);
    Record(zone->gameObject(), "zone");
    Rigidbody* ball = Ball("Ball", {0, 4, 0});
    Seconds(2);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(Take(), (Lines{"zone.TriggerEnter(Ball)", "zone.TriggerStay(Ball)", "zone.TriggerExit(Ball)"}));
}

// Both sides hear of the same contact, but each gets it from its own point of view: the normal
// points towards the receiver, and the other fields name the opposite object.
TEST_F(PhysicsTest, CollisionEventsCarryContactsFacingTheReceiver) {
    BoxCollider* ground = Ground();
    EventRecorder* groundLog = Record(ground->gameObject(), "ground");
    Rigidbody* ball = Ball("Ball", {0, 2, 0});
    EventRecorder* ballLog = Record(ball->gameObject(), "ball");
    Seconds(1.5f);
    Lines l = Take();
    ASSERT_GE(l.size(), 4u);
    // The braces hold two iterators, so they build a list from that range of the log: here the
    // first two lines, then the next two.
    EXPECT_EQ(Sorted({l.begin(), l.begin() + 2}),
              Sorted({"ball.CollisionEnter(Ground)", "ground.CollisionEnter(Ball)"}));
    EXPECT_EQ(Sorted({l.begin() + 2, l.begin() + 4}),
              Sorted({"ball.CollisionStay(Ground)", "ground.CollisionStay(Ball)"}));
    // One entry although Stay events followed: the recorder keeps a collision for the Enter alone.
    ASSERT_EQ(ballLog->collisions.size(), 1u);
    const Collision& hit = ballLog->collisions[0];
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_NEAR(hit.contacts[0].normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.contacts[0].point.y, 0.0f, 0.05f);
    // A drop of 1.5 m gives sqrt(2 * 9.81 * 1.5) = 5.4 m/s. The sign matters more than the size:
    // the ball's own downward motion relative to the ground is negative.
    EXPECT_LT(hit.relativeVelocity.y, -3.0f) << "falling at about 6 m/s onto the ground";
    EXPECT_EQ(hit.collider, ground);
    // Static ground has a collider but no body to report.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.gameObject, &ground->gameObject());
    const Collision& felt = groundLog->collisions.at(0);
    EXPECT_NEAR(felt.contacts.at(0).normal.y, -1.0f, 1e-3f);
    EXPECT_EQ(felt.rigidbody, ball);
    EXPECT_EQ(felt.transform, &ball->transform());

    ball->transform().SetPosition({0, 5, 0});
    Step(2);
    l = Take();
    ASSERT_GE(l.size(), 2u);
    // A last Stay may come before the exits, so only the end of the log is compared.
    EXPECT_EQ(Sorted({l.end() - 2, l.end()}),
              Sorted({"ball.CollisionExit(Ground)", "ground.CollisionExit(Ball)"}));
}

// Pairs are tracked only if one of their objects has a listener, so the resting ball counts as 0
// at first. Once a recorder is added, the next step must treat the contact as new and send an
// Enter, not a Stay.
TEST_F(PhysicsTest, ListenerAddedToATouchingPairHearsItEnter) {
    Ground();
    Rigidbody* ball = Ball("Ball", {0, 2, 0});
    Seconds(1.5f);
    EXPECT_EQ(PhysicsWorld::Get().touchingPairCount(), 0) << "nobody listens";
    Record(ball->gameObject(), "ball");
    Step(1);
    EXPECT_EQ(Take(), (Lines{"ball.CollisionEnter(Ground)"}));
    EXPECT_EQ(PhysicsWorld::Get().touchingPairCount(), 1);
}

// The collider is on the wheel and the body on the car. Both objects hear the Enter, although the
// car has no collider itself.
TEST_F(PhysicsTest, ChildColliderEventsAlsoReachTheBodysObject) {
    Ground();
    GameObject* car = Object("Car", {0, 2, 0});
    car->AddComponent<Rigidbody>();
    Record(*car, "car");
    GameObject* wheel = Object("Wheel", {0, 1.5f, 0}, &car->transform());
    wheel->AddComponent<SphereCollider>();
    Record(*wheel, "wheel");
    Seconds(1.5f);
    Lines l = Take();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(Sorted({l.begin(), l.begin() + 2}),
              Sorted({"wheel.CollisionEnter(Ground)", "car.CollisionEnter(Ground)"}));
}

TEST_F(PhysicsTest, TurningIntoATriggerEndsTheCollisionThenStartsAnOverlap) {
    BoxCollider* ground = Ground();
    Record(ground->gameObject(), "ground");
    Rigidbody* ball = Ball("Ball", {0, 0.5f, 0});
    Seconds(0.5f);
    Take();
    ground->SetIsTrigger(true);
    // No step has run since the change, so the collision must end inside SetIsTrigger. The overlap
    // that replaces it needs steps: the first gives the Enter, the second the Stay.
    EXPECT_EQ(Take(), (Lines{"ground.CollisionExit(Ball)"}));
    Step(2);
    EXPECT_EQ(Take(), (Lines{"ground.TriggerEnter(Ball)", "ground.TriggerStay(Ball)"}));
    EXPECT_LT(ball->transform().position().y, 0.5f) << "it no longer holds the ball up";
}

TEST(PhysicsTeardown, NoEventsDuringSceneTeardown) {
    // The log outlives the engine; the recorders do not.
    std::vector<std::string> log;
    {
        // The engine lives in this inner block so that it is torn down before the log is checked
        // at the end.
        Engine engine;
        auto record = [&](GameObject& o, const char* label) {
            auto* r = o.AddComponent<EventRecorder>();
            r->log = &log;
            r->label = label;
        };
        GameObject* ground = GameObject::Create("Ground");
        // Centre at -0.5 and height 1 put the top at 0, where a ball of radius 0.5 at y = 0.5 just
        // touches it.
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
        record(*ground, "ground");
        GameObject* zone = GameObject::Create("Zone");
        auto* zoneBox = zone->AddComponent<BoxCollider>();
        zoneBox->SetSize({4, 4, 4});
        zoneBox->SetIsTrigger(true);
        record(*zone, "zone");
        GameObject* ball = GameObject::Create("Ball");
        ball->transform().SetPosition({0, 0.5f, 0});
        ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
        ball->AddComponent<Rigidbody>();
        record(*ball, "ball");
        engine.RunFrames(25, 0.02);
        // The ball rests on the ground inside the zone: contacts and overlaps are under way.
        auto has = [&](const std::string& line) {
            return std::find(log.begin(), log.end(), line) != log.end();
        };
        // Both pairs must really be active at this point; otherwise an empty log after teardown
        // would prove nothing.
        ASSERT_TRUE(has("ground.CollisionStay(Ball)")) << testing::PrintToString(log);
        ASSERT_TRUE(has("zone.TriggerStay(Ball)")) << testing::PrintToString(log);
        // From here on, any line in the log can only come from the teardown.
        log.clear();
    }
    EXPECT_TRUE(log.empty()) << "the engine going away reported: " << testing::PrintToString(log);
}

} // namespace
