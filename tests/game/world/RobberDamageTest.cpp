/*
 * Kills robbers through ApplyDamage and checks what follows: who is told, which body is left
 * behind, how its parts are pushed and when things are cleared away. The first fixture builds
 * small figures by hand in a world without gravity, while the second loads the ragdoll template
 * from the content folder and lets it fall on real ground. Flags, listeners and lists are read
 * straight after the damage, whereas velocities, joints and removals need frames run first. Since
 * a death may destroy the robber in a later frame, the tests fetch his body beforehand and watch
 * objects through Ref.
 */
#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/ReadContext.h"
#include "game/core/SceneController.h"
#include "game/missions/ShootingTaskController.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "game/world/RobberSpawner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;
using game::EnemyVehicleCharacterDamage;

namespace {

constexpr int kCharacters = 13;

// Reads no file: the text is parsed in place and the path only goes along with it to the Template.
// The JSON parser throws on malformed text, so a slip in one of the literals fails the test at
// once instead of giving an empty template.
Template FromJson(const char* path, const char* text) {
    return Template(path, std::make_shared<const nlohmann::json>(nlohmann::json::parse(text)));
}

// A dead body of three loose parts, like the robber figure.
const char* kDeadBody = R"({"object": {"name": "Dead Robber", "children": [
  {"name": "Chest", "layer": 13, "transform": {"position": [0, 1.2, 0]},
   "components": [{"type": "SphereCollider", "fields": {"radius": 0.25}}, {"type": "Rigidbody"}]},
  {"name": "Head", "layer": 13, "transform": {"position": [0, 1.7, 0]},
   "components": [{"type": "SphereCollider", "fields": {"radius": 0.15}}, {"type": "Rigidbody"}]},
  {"name": "Legs", "layer": 13, "transform": {"position": [0, 0.5, 0]},
   "components": [{"type": "SphereCollider", "fields": {"radius": 0.3}}, {"type": "Rigidbody"}]}]}})";

// One bare object is enough, as the gun test looks only at where the copy appears and when it
// goes.
const char* kGun = R"({"object": {"name": "Dropped Gun", "components": [{"type": "WeaponPickup"}]}})";

// Counts robbers down as the free-mode spawner does.
class TestSpawner : public Behaviour, public game::RobberSpawner {
    CONVOY_COMPONENT(TestSpawner, Behaviour)
public:
    // Names are kept instead of pointers, so the record can still be read after a robber has been
    // destroyed.
    std::vector<std::string> removed;
    void RemoveEnemy(GameObject* robber) override { removed.push_back(robber->name()); }
    static void Reflect(TypeBuilder<TestSpawner>&) {}
};
CONVOY_REGISTER(TestSpawner)

class RobberDamageTest : public ::testing::Test {
protected:
    // Declared before the engine, and so destroyed after it: the folder outlives the library that
    // was given its path.
    test::TempDir content;
    Engine engine;
    game::SceneController* scene = nullptr;

    RobberDamageTest() {
        // Bodies and guns are templates: they need a content library to be built from.
        engine.SetSceneSource(std::make_unique<ContentLibrary>(content.path()));
        Physics::SetGravity({0, 0, 0}); // pushes show as clean velocities
        scene = GameObject::Create("SceneController")->AddComponent<game::SceneController>();
    }
    // A frame is 0.02 s, so 60 frames make 1.2 s and 80 make 1.6 s, both past the one-second
    // timers set in the tests below.
    void Step(int frames = 1) { engine.RunFrames(frames, 0.02); }

    // A robber on foot at the origin, facing +z, under `parent`.
    EnemyVehicleCharacterDamage* Robber(Transform* parent = nullptr, bool withBody = true) {
        GameObject* o = GameObject::Create("Robber", parent);
        o->SetLayer(kCharacters);
        // Name and height match the Chest of kDeadBody, so that part stands at 1.2 even when a
        // pose is copied onto the body by name. The shot test aims at this height.
        GameObject::Create("Chest", &o->transform())->transform().SetLocalPosition({0, 1.2f, 0});
        auto* health = o->AddComponent<EnemyVehicleCharacterDamage>();
        // Without a body the template keeps its default, which suits tests that only count deaths
        // or set a template of their own.
        if (withBody) health->deadReplacement = FromJson("test/dead-robber.json", kDeadBody);
        return health;
    }
    // A robber whose figure is its own ragdoll: three bodies.
    EnemyVehicleCharacterDamage* RagdollRobber(Transform* parent = nullptr) {
        GameObject* o = GameObject::Create("Ragdoll Robber", parent);
        // Built inactive and switched on last, so the parts, the gun and its template are all in
        // place when the figure becomes active.
        o->SetActive(false);
        o->SetLayer(kCharacters);
        for (const char* part : {"Chest", "Head", "Legs"}) {
            GameObject* p = GameObject::Create(part, &o->transform());
            p->SetLayer(kCharacters);
            p->AddComponent<SphereCollider>()->SetRadius(0.2f);
            p->AddComponent<Rigidbody>();
        }
        GameObject* gun = GameObject::Create("Gun", &o->transform());
        // With the robber unturned at the origin this is also the gun's world position, from which
        // the drop is measured.
        gun->transform().SetLocalPosition({0.3f, 1.1f, 0.2f});
        auto* health = o->AddComponent<EnemyVehicleCharacterDamage>();
        health->gunObj = &gun->transform();
        health->gunItem = FromJson("test/gun.json", kGun);
        o->SetActive(true);
        return health;
    }
    // Gives null while there is no body. Ask before stepping on: the robber can be destroyed
    // within the next frames, and then the pointer passed in is no longer valid.
    static GameObject* DeadBody(EnemyVehicleCharacterDamage* robber) {
        Transform* d = robber->dead;
        return d ? &d->gameObject() : nullptr;
    }
};

// Two hits of 40 leave him alive and the third kills him, so he starts with more than 80 and at
// most 120 points. The third hit must leave exactly 0 and not a negative rest, and the fourth
// lands on a dead man, where a second onDie would raise the count to 2.
TEST_F(RobberDamageTest, HitPointsStopAtNoneAndTheRobberDiesOnce) {
    EnemyVehicleCharacterDamage* robber = Robber(nullptr, false);
    int deaths = 0;
    robber->onDie.AddListener([&deaths] { ++deaths; });
    Step();
    robber->ApplyDamage(40);
    robber->ApplyDamage(40);
    EXPECT_FALSE(robber->isDead);
    robber->ApplyDamage(40);
    EXPECT_TRUE(robber->isDead);
    EXPECT_EQ(robber->hitPoints, 0);
    robber->ApplyDamage(40);
    EXPECT_EQ(deaths, 1);
}

TEST_F(RobberDamageTest, ABlastThrowsTheDeadBodyAwayFromBelowTheExplosion) {
    EnemyVehicleCharacterDamage* robber = Robber();
    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> alive(&robber->gameObject());
    Step();
    const Vector3 blast{-3, 0, 0};
    // The direction is left empty, so the push has to be worked out from the position of the
    // blast.
    robber->ApplyDamage(500, {}, blast, nullptr, false, true, nullptr, 0);
    GameObject* body = DeadBody(robber);
    ASSERT_NE(body, nullptr);
    Step(2);
    EXPECT_FALSE(alive) << "the robber makes way for his body";
    // The blast counts as 2.5 lower than it was, which lifts the body as well as pushing it. From
    // (-3, -2.5, 0) to the origin is (3, 2.5, 0), or about (0.77, 0.64, 0) once normalized. The
    // origin is the robber's own position, so all three parts are held to one direction.
    const Vector3 away = (Vector3{0, 0, 0} - (blast - Vector3{0, 2.5f, 0})).Normalized();
    for (Rigidbody* rb : body->GetComponentsInChildren<Rigidbody>()) {
        const Vector3 v = rb->velocity();
        // A dot product of 0.99 allows about 8 degrees of error.
        EXPECT_GT(Vector3::Dot(v.Normalized(), away), 0.99f) << rb->gameObject().name();
        // The speed may lie anywhere from 4.5 to 7.5, and the 0.01 at each end is room for
        // rounding.
        EXPECT_GE(v.Magnitude(), 4.5f - 0.01f);
        EXPECT_LE(v.Magnitude(), 7.5f + 0.01f);
    }
}

TEST_F(RobberDamageTest, AShotThatFindsABodyPartPushesOnlyThatPart) {
    EnemyVehicleCharacterDamage* robber = Robber();
    Step();
    const Vector3 dir = Vector3{1, 0, 0.2f}.Normalized();
    // Starts ten units back from the centre of the chest, so the line runs level at height 1.2
    // straight through it. It passes 0.5 under the head's centre and 0.7 over that of the legs,
    // both more than their radii of 0.15 and 0.3, so only one part can be struck.
    const Vector3 from = Vector3{0, 1.2f, 0} - dir * 10;
    robber->ApplyDamage(500, dir, from, nullptr, true, false, nullptr, 0);
    GameObject* body = DeadBody(robber);
    ASSERT_NE(body, nullptr);
    Step();
    for (Rigidbody* rb : body->GetComponentsInChildren<Rigidbody>()) {
        // Comparing whole vectors checks the speed of 10 and the direction together. With no
        // gravity the parts that were missed should still be at rest.
        if (rb->gameObject().name() == "Chest")
            EXPECT_NEAR((rb->velocity() - dir * 10).Magnitude(), 0, 0.05f);
        else
            EXPECT_NEAR(rb->velocity().Magnitude(), 0, 0.01f) << rb->gameObject().name();
    }
}

// Both modes run the same death. In mode 1 the spawner gets the robber's name and the task's list
// stays filled; in mode 0 the list empties and the spawner hears nothing.
TEST_F(RobberDamageTest, TheFreeModeSpawnerHearsOfTheDeathAndTheTaskDoesNot) {
    for (int mode : {0, 1}) {
        scene->modeNumber = mode;
        GameObject* task = GameObject::Create("B-ShootingTask");
        // Kept inactive until its children and both components exist, so that activation finds a
        // complete task.
        task->SetActive(false);
        GameObject::Create("Start", &task->transform());
        GameObject* robbers = GameObject::Create("Robbers", &task->transform());
        auto* spawner = task->AddComponent<TestSpawner>();
        auto* shooting = task->AddComponent<game::ShootingTaskController>();
        EnemyVehicleCharacterDamage* robber = Robber(&robbers->transform());
        task->SetActive(true);
        // No frame runs between activation and the damage, so the task must have gathered its
        // enemies on activation: in mode 1 the list is expected to be non-empty right after this.
        robber->ApplyDamage(500);
        EXPECT_EQ(spawner->removed.size(), mode == 1 ? 1u : 0u) << "mode " << mode;
        EXPECT_EQ(shooting->enemies.empty(), mode == 0) << "mode " << mode;
        // Lets whatever the death left for the next frame finish before the second mode builds its
        // own task.
        Step();
    }
}

TEST_F(RobberDamageTest, ARobberWhoIsPartOfAGroupTakesTheGroupWithHim) {
    GameObject* group = GameObject::Create("Robber Group");
    EnemyVehicleCharacterDamage* robber = Robber(&group->transform());
    // With this flag set the removal reaches up to the parent, which is why the Ref below watches
    // the group and not the robber.
    robber->notParent = true;
    Ref<GameObject> alive(group);
    Step();
    robber->ApplyDamage(500);
    Step();
    EXPECT_FALSE(alive);
}

// A ragdoll leaves no separate body, so its death takes another route than the one above. The task
// must still strike him from its list, and at once, since no frame runs between the damage and the
// checks.
TEST_F(RobberDamageTest, ARagdollDeathEndsTheShootingTaskToo) {
    GameObject* task = GameObject::Create("B-ShootingTask");
    task->SetActive(false);
    GameObject::Create("Start", &task->transform());
    GameObject* robbers = GameObject::Create("Robbers", &task->transform());
    auto* shooting = task->AddComponent<game::ShootingTaskController>();
    EnemyVehicleCharacterDamage* robber = RagdollRobber(&robbers->transform());
    task->SetActive(true);
    Step();
    robber->ApplyDamage(500, {0, 0, 1}, {0, 1, -5}, nullptr, true, false, nullptr, 0);
    EXPECT_TRUE(robber->ragdollActive);
    EXPECT_TRUE(shooting->enemies.empty());
}

TEST_F(RobberDamageTest, ARagdollGoesLimpAndDropsItsGunInFrontForAWhile) {
    EnemyVehicleCharacterDamage* robber = RagdollRobber();
    robber->gunStayTime = 1;
    Step();
    for (Rigidbody* rb : robber->gameObject().GetComponentsInChildren<Rigidbody>())
        EXPECT_TRUE(rb->isKinematic()) << "the living figure is posed by its animation";
    // Taken before the damage, while the gun is still in use. It is (0.3, 1.1, 0.2), so the
    // dropped copy is expected at (0.3, 1.1, 0.55), 0.35 further along +z.
    const Vector3 hand = robber->gunObj->position();
    robber->ApplyDamage(500, {0, 0, 1}, {0, 1, -5}, nullptr, true, false, nullptr, 0);
    Step();
    for (Rigidbody* rb : robber->gameObject().GetComponentsInChildren<Rigidbody>())
        EXPECT_FALSE(rb->isKinematic());
    // The held gun is only switched off and its object remains, so it can still be asked for its
    // state here.
    EXPECT_FALSE(robber->gunObj->gameObject().activeSelf());
    Ref<GameObject> dropped(robber->gunInst);
    ASSERT_TRUE(dropped);
    EXPECT_NEAR(Vector3::Distance(dropped->transform().position(), hand + Vector3{0, 0, 0.35f}), 0, 0.01f);
    // 1.2 s on top of the frame already run, against a stay of 1 s.
    Step(60);
    EXPECT_FALSE(dropped) << "cleared away after gunStayTime";
}

TEST_F(RobberDamageTest, TheBodyIsClearedAwayOnlyWhenAsked) {
    // The same wait is run with and without the request, so the kept body shows that bodyStayTime
    // alone removes nothing.
    for (bool remove : {false, true}) {
        EnemyVehicleCharacterDamage* robber = Robber(nullptr, false);
        robber->deadReplacement = FromJson("test/body.json", R"({"object": {"name": "Body",
            "components": [{"type": "BodyRemover"}]}})");
        robber->removeBody = remove;
        robber->bodyStayTime = 1;
        Step();
        robber->ApplyDamage(500);
        // Taken before the long wait, because both passes must first prove that a body was made at
        // all.
        Ref<GameObject> kept(DeadBody(robber));
        ASSERT_TRUE(kept);
        Step(80);
        EXPECT_EQ(static_cast<bool>(kept), !remove) << (remove ? "removed" : "kept");
    }
}

// The copy is a static function on two transforms, so neither a robber nor a frame is needed.
TEST_F(RobberDamageTest, CopyingThePoseMatchesChildrenByName) {
    GameObject* src = GameObject::Create("Src");
    GameObject* arm = GameObject::Create("Arm", &src->transform());
    arm->transform().SetLocalPosition({1, 2, 3});
    GameObject* dst = GameObject::Create("Dst");
    // Placed well away from the source, so that agreement afterwards can only come from the copy.
    dst->transform().SetPosition({9, 9, 9});
    GameObject* dstArm = GameObject::Create("Arm", &dst->transform());
    GameObject* tail = GameObject::Create("Tail", &dst->transform());
    tail->transform().SetLocalPosition({0, 0, -1});
    // Moving the parent after the arm was set carries the arm along: (5, 0, 0) plus (1, 2, 3)
    // gives the (6, 2, 3) expected of its namesake.
    src->transform().SetPosition({5, 0, 0});
    EnemyVehicleCharacterDamage::CopyTransformsRecurse(src->transform(), dst->transform());
    EXPECT_EQ(dst->transform().position(), (Vector3{5, 0, 0}));
    EXPECT_EQ(dstArm->transform().position(), (Vector3{6, 2, 3}));
    // Only the local position is kept. In the world the tail still moves along with its parent.
    EXPECT_EQ(tail->transform().localPosition(), (Vector3{0, 0, -1})) << "no namesake: left as it was";
}

// The shipped ragdoll robber, shot in the chest in front of the bank: his own figure goes limp.
class JointedRagdollTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject* task = nullptr;
    game::ShootingTaskController* shooting = nullptr;
    EnemyVehicleCharacterDamage* robber = nullptr;

    JointedRagdollTest() {
        engine.SetSceneSource(std::make_unique<ContentLibrary>(test::SourceDir() / "content"));
        GameObject* ground = GameObject::Create("Ground");
        // The box is 1 thick and centred half a unit down, so the ground's surface lies at exactly
        // y = 0.
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
        GameObject::Create("SceneController")->AddComponent<game::SceneController>();
        task = GameObject::Create("B-ShootingTask");
        // Stays inactive until the robber hangs under Robbers, so that he is there to be found
        // when the task wakes.
        task->SetActive(false);
        GameObject::Create("Start", &task->transform());
        GameObject* robbers = GameObject::Create("Robbers", &task->transform());
        shooting = task->AddComponent<game::ShootingTaskController>();
        std::vector<std::string> errors;
        ReadContext ctx("test", &errors, ContentLibrary::Current());
        Template t =
            ContentLibrary::Current()->LoadTemplate("templates/robbers/robber-on-foot-ragdoll.json", ctx);
        // Fatal assertions cannot be used in a constructor, so a failed load only records the
        // first error and goes on. The robber may then be null, which the test checks before
        // anything else.
        EXPECT_TRUE(t) << (errors.empty() ? "" : errors.front());
        GameObject* o = Instantiate(t, {0, 0, 0}, Quaternion::Identity(), &robbers->transform());
        robber = o ? o->GetComponent<EnemyVehicleCharacterDamage>() : nullptr;
        task->SetActive(true);
    }
    void Step(int frames = 1) { engine.RunFrames(frames, 0.02); }
    // Returns the first body of that name, or null when there is none. The robber himself must
    // exist.
    Rigidbody* Part(const std::string& name) {
        for (Rigidbody* rb : robber->gameObject().GetComponentsInChildren<Rigidbody>())
            if (rb->gameObject().name() == name) return rb;
        return nullptr;
    }
};

TEST_F(JointedRagdollTest, AShotRobberFallsAsJointedPartsPushedWhereTheShotStruck) {
    ASSERT_NE(robber, nullptr);
    Step(10);
    ASSERT_GT(robber->bodies.size(), 10u) << "every part of the figure is a body";
    EXPECT_EQ(PhysicsWorld::Get().constraintCount(), 0) << "no joints while the animation poses him";
    Rigidbody* torso = Part("Torso");
    ASSERT_NE(torso, nullptr);
    const Vector3 dir{0, 0, -1};
    kits::weapons::Damage shot;
    shot.amount = 500;
    shot.direction = dir;
    // The shot flies towards -z, so the shooter stands 20 units off on the +z side and the struck
    // point below lies 0.12 in front of the torso's centre, facing him.
    shot.attackerPosition = torso->worldCenterOfMass() - dir * 20;
    shot.point = torso->worldCenterOfMass() + Vector3{0, 0, 0.12f};
    shot.fromPlayer = true;
    // This is the body on the robber's root and not the Torso, so the part to push has to be found
    // from the shot itself.
    shot.hitBody = robber->GetComponent<Rigidbody>(); // the living capsule took it
    robber->ApplyDamage(shot);
    EXPECT_TRUE(robber->ragdollActive);
    EXPECT_TRUE(shooting->enemies.empty()) << "the task hears of the limp robber";
    Step(3);
    const int joints = static_cast<int>(robber->gameObject().GetComponentsInChildren<Joint>().size());
    // One constraint for each Joint component: fewer would leave a part loose, more would mean a
    // joint was made twice.
    EXPECT_EQ(PhysicsWorld::Get().constraintCount(), joints);
    EXPECT_GE(joints, 14);
    // A loose bound, since the joints share the push with the neighbouring parts during these
    // three frames.
    EXPECT_GT(Vector3::Dot(torso->velocity(), dir), 0.5f)
        << "the struck chest is knocked back along the shot";
    for (Animation* a : robber->gameObject().GetComponentsInChildren<Animation>(true))
        EXPECT_FALSE(a->enabled()) << "the animation lets go";
    float worst = 0;
    // Three seconds of falling, checked after every frame so that a joint which parts and closes
    // again is caught too.
    for (int i = 0; i < 150; ++i) {
        Step();
        for (Joint* j : robber->gameObject().GetComponentsInChildren<Joint>()) {
            Rigidbody* parent = j->connectedBody.get();
            ASSERT_NE(parent, nullptr);
            // Each anchor is carried from its own body into world space. In a sound joint the two
            // points coincide, and the solver is allowed less than 0.06 of drift.
            const Vector3 here = j->transform().TransformPoint(j->anchor);
            const Vector3 there = parent->transform().TransformPoint(j->connectedAnchor());
            worst = std::max(worst, Vector3::Distance(here, there));
            ASSERT_LT(Vector3::Distance(here, there), 0.06f)
                << j->gameObject().name() << " came apart, step " << i;
            // Only hinges have an angle to check. The 8 degrees of slack let a limit be overrun
            // briefly on impact: a range of 0 to 90 would accept -8 to 98.
            if (auto* knee = dynamic_cast<HingeJoint*>(j)) {
                ASSERT_GE(knee->angle(), knee->minAngle - 8.0f) << j->gameObject().name() << ", step " << i;
                ASSERT_LE(knee->angle(), knee->maxAngle + 8.0f) << j->gameObject().name() << ", step " << i;
            }
        }
    }
    // The ground's surface is at 0 and he began at z = 0, so these bounds put him low, above the
    // floor and on the far side from the shooter.
    EXPECT_LT(torso->worldCenterOfMass().y, 0.5f) << "he lies on the ground";
    EXPECT_GT(torso->worldCenterOfMass().y, 0.0f) << "on it, not through it";
    EXPECT_LT(torso->worldCenterOfMass().z, 0.0f) << "he fell the way the shot pushed him";
}

} // namespace
