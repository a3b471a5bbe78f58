/*
 * Sets off ExplosiveObject barrels in a running Engine and checks who is hurt, what is thrown and
 * when the barrel itself goes away. The tests build their scenes from the fixture's helpers:
 * Barrel hands back an object still switched off, so its fields can be changed first, and Detonate
 * switches it on, shoots it and waits out its delay. Robbers and crates are placed before the
 * blast, because damage is read afterwards as hit points lost and push as velocity. Time moves
 * only through Step and Seconds.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/ResetBlink.h"
#include "game/missions/ShootingTaskController.h"
#include "game/weapons/ExplosiveObject.h"
#include "game/world/EnemyVehicleCharacterDamage.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr double kDt = 0.02;
// Far more than one blast takes, so no robber dies in mid-test. A float near a million still steps
// by 1/16, fine enough for the half-point tolerances.
constexpr float kHealth = 1e6f;

class ExplosiveTest : public ::testing::Test {
protected:
    Engine engine;

    // Without gravity nothing falls while the delays run, so a body's velocity comes from the
    // blast alone.
    ExplosiveTest() { Physics::SetGravity({0, 0, 0}); }
    void Step(int frames = 1) { engine.RunFrames(frames, kDt); }
    // Adding 0.5 before the cut rounds to the nearest frame: 0.3 s is 15 frames even if the
    // division lands a hair below 15.
    void Seconds(double s) { Step(static_cast<int>(s / kDt + 0.5)); }

    // A barrel at the origin that waits to be shot (a grenade unless told otherwise).
    game::ExplosiveObject* Barrel(Vector3 at = {}, bool grenade = true) {
        GameObject* o = GameObject::Create("Barrel");
        // Switched off before the component is added: a non-grenade goes off on being switched on,
        // so the caller needs this pause to set radius or damage.
        o->SetActive(false);
        o->transform().SetPosition(at);
        o->AddComponent<SphereCollider>()->SetRadius(0.4f);
        auto* e = o->AddComponent<game::ExplosiveObject>();
        e->isGrenade = grenade;
        return e;
    }
    // A robber standing at `at` (his box's centre) who counts what reaches him.
    game::EnemyVehicleCharacterDamage* Robber(Vector3 at, const char* name = "Robber") {
        GameObject* o = GameObject::Create(name);
        o->SetLayer(13);
        o->transform().SetPosition(at);
        o->AddComponent<BoxCollider>()->SetSize({0.6f, 1.8f, 0.6f});
        auto* r = o->AddComponent<game::EnemyVehicleCharacterDamage>();
        r->hitPoints = kHealth;
        return r;
    }
    // Holds only for robbers made by Robber, which start at kHealth.
    static float Taken(const game::EnemyVehicleCharacterDamage* r) { return kHealth - r->hitPoints; }
    void Wall(Vector3 at) {
        GameObject* o = GameObject::Create("Wall");
        o->transform().SetPosition(at);
        o->AddComponent<BoxCollider>()->SetSize({0.3f, 4, 4});
    }
    // Sets the barrel off and lets the delay and the blast pass.
    void Detonate(game::ExplosiveObject* e) {
        // A test may have switched the barrel on already; a non-grenade is set off by this line,
        // before the shot below.
        if (!e->gameObject().activeSelf()) e->gameObject().SetActive(true);
        Step();
        // One point more than it has left, so the shot empties it whatever its hit points are.
        e->ApplyDamage(e->hitPoints + 1);
        Seconds(e->damageDelay + 0.05);
    }
};

// Damage falls in a straight line from 200 at the centre to 0 at 7 m: at 1.4 m it is 200 x (1 -
// 1.4/7) = 160. Distance runs to the robber's centre; measured to his near face, the 3.5 m case
// would give about 109 and fail.
struct FalloffCase {
    const char* name;
    float distance;
    float damage;
};
void PrintTo(const FalloffCase& c, std::ostream* os) { *os << c.name; }

class BlastFalloff : public ExplosiveTest, public ::testing::WithParamInterface<FalloffCase> {};

TEST_P(BlastFalloff, FullAtTheCentreNoneAtTheRim) {
    game::EnemyVehicleCharacterDamage* robber = Robber({GetParam().distance, 0, 0});
    Detonate(Barrel({}, false));
    EXPECT_NEAR(Taken(robber), GetParam().damage, 0.5f);
}

// Beyond the rim the same line would give 200 x (1 - 9/7), about -57, so the last case also proves
// that a blast never heals.
INSTANTIATE_TEST_SUITE_P(Distances, BlastFalloff,
                         ::testing::Values(FalloffCase{"AtTheCentre", 0.0f, 200}, FalloffCase{"Close", 1.4f, 160},
                                           FalloffCase{"HalfTheRadius", 3.5f, 100}, FalloffCase{"AtTheRim", 7.0f, 0},
                                           FalloffCase{"BeyondTheRim", 9.0f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// At 4 m an open blast takes 200 x (1 - 4/7), about 86, so more than 50 means the wall did not
// weaken it much.
TEST_F(ExplosiveTest, AGrenadeIsStoppedByAWallAndABarrelBlastIsNot) {
    for (bool grenade : {true, false}) {
        game::EnemyVehicleCharacterDamage* robber = Robber({4, 0, 0});
        Wall({2, 0, 0});
        Detonate(Barrel({}, grenade));
        if (grenade) EXPECT_EQ(Taken(robber), 0) << "behind the wall";
        else EXPECT_GT(Taken(robber), 50) << "a barrel blasts through";
        // Both are removed by name so that the second round finds only its own robber and wall.
        for (const char* name : {"Robber", "Wall"})
            if (GameObject* o = GameObject::Find(name)) engine.DestroyImmediate(o);
        Step();
    }
}

TEST_F(ExplosiveTest, AGrenadeIgnoresWhatWouldTakeLessThanOnePoint) {
    game::ExplosiveObject* barrel = Barrel();
    barrel->explosionDamage = 2;
    game::EnemyVehicleCharacterDamage* robber = Robber({4, 0, 0}); // 2 x (1 - 4/7) < 1
    Detonate(barrel);
    EXPECT_EQ(Taken(robber), 0);
}

TEST_F(ExplosiveTest, ABarrelNextToAnotherSetsItOffADelayLater) {
    game::ExplosiveObject* first = Barrel();
    // At 2 m it takes about 143 from the first blast, more than the 100 that sets a barrel off.
    game::ExplosiveObject* second = Barrel({2, 0, 0});
    second->gameObject().SetLayer(0);
    second->gameObject().SetActive(true);
    // Outside the first barrel's 7 m but inside the second's, so any damage he takes must come
    // from the second.
    game::EnemyVehicleCharacterDamage* farRobber = Robber({8.5f, 0, 0});
    Detonate(first);
    EXPECT_TRUE(second->detonated) << "the first blast emptied its hit points";
    EXPECT_EQ(Taken(farRobber), 0) << "the second has not gone off yet";
    Seconds(second->damageDelay);
    EXPECT_GT(Taken(farRobber), 0) << "its blast, 6.5 m away, reaches him";
}

TEST_F(ExplosiveTest, ExactlyNoHitPointsSetsItOffAndLaterShotsChangeNothing) {
    game::ExplosiveObject* barrel = Barrel();
    barrel->gameObject().SetActive(true);
    Step();
    game::EnemyVehicleCharacterDamage* robber = Robber({3.5f, 0, 0});
    barrel->ApplyDamage(100);
    EXPECT_TRUE(barrel->detonated);
    // If these shots set it off again, the robber would lose 200 or more instead of 100.
    barrel->ApplyDamage(50);
    barrel->ApplyDamage(50);
    Seconds(0.3);
    EXPECT_NEAR(Taken(robber), 100, 0.5f) << "one blast";
}

TEST_F(ExplosiveTest, TheBlastThrowsBodiesOutAndARadiusOfNothingThrowsNone) {
    for (float radius : {7.0f, 0.0f}) {
        GameObject* crate = GameObject::Create("Crate");
        crate->transform().SetPosition({3, 0, 0});
        crate->AddComponent<BoxCollider>();
        auto* rb = crate->AddComponent<Rigidbody>();
        rb->SetMass(5);
        game::ExplosiveObject* barrel = Barrel({}, false);
        // Set while the barrel is still off, since a non-grenade would otherwise blow up with its
        // default radius.
        barrel->radius = radius;
        Detonate(barrel);
        if (radius > 0) {
            EXPECT_GT(rb->velocity().x, 1.0f);
            EXPECT_GT(rb->velocity().y, 0.0f) << "and up";
        } else {
            EXPECT_EQ(rb->velocity().Magnitude(), 0);
        }
        engine.DestroyImmediate(crate);
    }
}

TEST_F(ExplosiveTest, ALevelExplosiveIsRemovedAfterItsBlast) {
    game::ExplosiveObject* barrel = Barrel();
    // Turns false once the object is destroyed, where a plain pointer would dangle.
    Ref<GameObject> alive(&barrel->gameObject());
    Detonate(barrel);
    Seconds(0.5);
    EXPECT_FALSE(alive);
}

// Its sound keeps it until the sound ends, but a looping clip never ends: it goes no later than the
// clip's length and a little grace.
TEST_F(ExplosiveTest, ABlastSoundKeepsItOnlyUntilItsClipHasPlayedOnceLoopingOrNot) {
    for (bool looping : {false, true}) {
        game::ExplosiveObject* barrel = Barrel();
        auto* sound = barrel->gameObject().AddComponent<AudioSource>();
        // As many mono samples as the mixer plays in a second, so the clip lasts exactly one
        // second at normal pitch.
        sound->clip = AudioClip::FromSamples(std::vector<float>(AudioClip::kMixerRate, 0.2f), 1, AudioClip::kMixerRate);
        sound->loop = looping;
        Ref<GameObject> alive(&barrel->gameObject());
        Detonate(barrel);
        ASSERT_TRUE(sound->isPlaying()) << "the blast is heard";
        Seconds(0.5);
        EXPECT_TRUE(alive) << "kept while its one-second sound plays";
        // Played out by now even at the lowest pitch (4/3 s).
        Seconds(1.1);
        // About 1.65 s after the blast the plain clip's barrel must be gone and the looping one
        // still there.
        EXPECT_EQ(!alive, !looping) << (looping ? "a looping clip gets its grace" : "a clip played out");
        Seconds(game::ExplosiveObject::SoundGrace);
        EXPECT_FALSE(alive);
    }
}

TEST_F(ExplosiveTest, ANonGrenadeGoesOffWhenSwitchedOn) {
    game::EnemyVehicleCharacterDamage* robber = Robber({3.5f, 0, 0});
    game::ExplosiveObject* rocket = Barrel({}, false);
    Ref<GameObject> alive(&rocket->gameObject());
    rocket->gameObject().SetActive(true);
    Seconds(0.3);
    // Once gone off it may already be removed with its blast: read it only while it is there.
    EXPECT_TRUE(!alive || rocket->detonated);
    EXPECT_NEAR(Taken(robber), 100, 0.5f);
}

TEST_F(ExplosiveTest, ARocketTargetBurnsAndEndsItsTaskAndOtherTargetsAreOnlyPushed) {
    GameObject* uiObject = GameObject::Create("LevelsUI");
    GameObject* blink = GameObject::Create("Blink", &uiObject->transform());
    auto* reset = blink->AddComponent<game::ResetBlink>();
    // Starts off, so finding it on later proves that the task ended.
    blink->SetActive(false);
    uiObject->SetActive(false);
    uiObject->AddComponent<game::LevelsUIManager>()->blinkPanel = reset;
    uiObject->SetActive(true);

    GameObject* van = GameObject::Create("Getaway Van");
    van->SetLayer(23);
    van->transform().SetPosition({3, 0, 0});
    van->AddComponent<BoxCollider>()->SetSize({2, 2, 4});
    GameObject* fire = GameObject::Create("Fire", &van->transform());
    GameObject* flames = GameObject::Create("Flames", &fire->transform());
    flames->SetActive(false);
    van->AddComponent<game::CrashController>()->fire = fire;
    van->AddComponent<game::DestroyWithRocketLauncher>();

    // Same layer, size and distance as the van but on the other side and without a task, so a push
    // away from the blast is towards negative x.
    GameObject* other = GameObject::Create("Bus");
    other->SetLayer(23);
    other->transform().SetPosition({-3, 0, 0});
    other->AddComponent<BoxCollider>()->SetSize({2, 2, 4});
    auto* bus = other->AddComponent<Rigidbody>();

    Detonate(Barrel({}, false));
    EXPECT_TRUE(blink->activeSelf()) << "the task ends";
    Seconds(0.2);
    EXPECT_TRUE(flames->activeSelf()) << "the target burns";
    EXPECT_LT(bus->velocity().x, 0) << "pushed away";
}

} // namespace
