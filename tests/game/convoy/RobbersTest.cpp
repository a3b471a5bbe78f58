/*
 * Tests the robbers piece by piece without a convoy: the gunman's bursts and line of fire, the way
 * damage reaches a robber and counts him off his task, and the car that patrols, hears the player
 * and runs him over. Each part makes the few objects it needs in a fresh engine. The gunman is
 * judged by the hits and hit times that the health on his target records; where no hit is
 * expected, shootStartTime tells whether he fired at all. In the car's tests the player is moved
 * by hand and simulated time runs until the car has reacted.
 */
#include "ConvoyWorld.h"
#include "TestPlayerHealth.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/platform/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/EnemyVehicleAI.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/fps/ArmouredGunController.h"
#include "game/weapons/ExplosiveObject.h"
#include "game/weapons/ArmouredWeaponEffects.h"
#include "game/missions/ShootingTaskController.h"
#include "game/world/EnemyVehicleAttack.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "kits/weapons/Damage.h"

#include <cmath>
#include <set>

using namespace engine;

namespace convoytest {
namespace {

// ---- the gunman ----

// A gunman at the origin and the player 20 m north of it, nothing between them.
class Gunman : public ::testing::Test {
protected:
    Gunman() {
        Prefs::Open(prefs_.path());
        player = Box("Player", {0, 0, 20}, {0.6f, 1.8f, 0.6f}, 20);
        health = MakePlayerHealth(player, 100000);
        gun = GameObject::Create("Gunman")->AddComponent<game::EnemyVehicleAttack>();
        gun->target = &player->transform();
        gun->burstShots = 3;
        // Layer 0 holds the walls and layer 20 the player, so a wall in between can stop a shot.
        gun->searchMask = LayerMask((1u << 0) | (1u << 20));
    }

    // Declared before the engine and so destroyed after it: the directory is still there while the
    // engine shuts down.
    test::TempDir prefs_;
    engine::Engine engine_;
    GameObject* player = nullptr;
    TestPlayerHealth* health = nullptr;
    game::EnemyVehicleAttack* gun = nullptr;
};

struct BurstCase {
    const char* name;
    double dt;
    int frames;
    std::vector<int> shotFrames; // the frames (from the first shot) on which a shot lands
};

class GunmanBursts : public Gunman, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(GunmanBursts, OneShotEveryFireRateAtMostOnePerFrame) {
    const BurstCase& c = GetParam();
    // The first shot falls in this frame, and the time read after it is the zero point for the
    // frame numbers.
    engine_.RunFrames(1, c.dt);
    const float start = Time::Now();
    engine_.RunFrames(c.frames, c.dt);
    std::vector<int> frames;
    for (float t : health->hitTimes)
        frames.push_back(static_cast<int>(std::lround((t - start) / c.dt)) + 1);
    EXPECT_EQ(frames, c.shotFrames);
    for (float amount : health->hits) {
        EXPECT_GE(amount, 10.0f);
        EXPECT_LE(amount, 20.0f);
    }
}

// Each run is one frame longer than its count, because of the frame before the start time. The
// long-frame case thus has 13 frames and just takes in the shot on the last.
INSTANTIATE_TEST_SUITE_P(
    Robbers, GunmanBursts,
    ::testing::Values(
        // At 60 frames a second a shot needs 6 frames (0.1 s > 0.097 s); the burst's end falls
        // inside that wait and costs nothing.
        BurstCase{"ShortFrames", 1.0 / 60.0, 40, {1, 7, 13, 19, 25, 31, 37}},
        // Frames longer than the fire rate: a shot each frame, and the end of each burst of 3 costs one.
        BurstCase{"LongFrames", 0.25, 12, {1, 2, 3, 5, 6, 7, 9, 10, 11, 13}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Gunman, RandomExtraShotsLengthenABurstByLessThanTheirBound) {
    gun->burstShots = 2;
    gun->randomShots = 3;
    const double dt = 0.25; // a shot every frame, so a burst is a run of frames with a shot
    engine_.RunFrames(400, dt);
    // Starts at 1 for the first hit, as the loop begins with the second.
    std::vector<int> bursts{1};
    for (size_t i = 1; i < health->hitTimes.size(); ++i) {
        // Shots of one burst are 0.25 s apart and the end of a burst costs a frame, which makes
        // 0.5 s. The limit of 0.375 s lies halfway between.
        if (health->hitTimes[i] - health->hitTimes[i - 1] < 1.5 * dt)
            ++bursts.back();
        else
            bursts.push_back(1);
    }
    bursts.pop_back(); // the run may end inside a burst
    // With this many bursts it is very unlikely that the shortest or the longest length did not
    // come up.
    ASSERT_GT(bursts.size(), 30u);
    std::set<int> lengths(bursts.begin(), bursts.end());
    // The bound itself is not reached: 2 shots plus 0, 1 or 2 extra ones give lengths of 2 to 4.
    EXPECT_EQ(*lengths.begin(), 2);
    EXPECT_EQ(*lengths.rbegin(), 4);
}

TEST_F(Gunman, AWallInTheLineTakesTheShots) {
    // The wall covers x from -3 to 3 and y from -1 to 3, halfway along the straight line to the
    // player.
    Box("Wall", {0, 1, 10}, {6, 4, 0.5f}, 0);
    // With the player's shot effects in place, which the bullets that hit the wall go through.
    player->AddComponent<game::ArmouredWeaponEffects>();
    gun->WeaponEffectsComponent = player->GetComponent<game::ArmouredWeaponEffects>();
    engine_.RunFor(2);
    EXPECT_GT(gun->shootStartTime, 0.0f) << "it kept firing";
    EXPECT_TRUE(health->hits.empty());
    EXPECT_FLOAT_EQ(health->hitPoints(), 100000);
}

TEST_F(Gunman, OutOfRangeNothingIsHit) {
    player->transform().SetPosition({0, 0, 100});
    engine_.RunFor(2);
    // Without this check an empty list of hits could just as well mean that the gun was silent.
    EXPECT_GT(gun->shootStartTime, 0.0f);
    EXPECT_TRUE(health->hits.empty());
}

TEST_F(Gunman, WithoutABurstItNeverFires) {
    gun->burstShots = 0;
    engine_.RunFor(2);
    // The time stays negative until the first shot, which is how a gunman who has not fired is
    // told apart.
    EXPECT_LT(gun->shootStartTime, 0.0f);
    EXPECT_TRUE(health->hits.empty());
}

TEST_F(Gunman, MuzzleFlashShowsForAThirdOfTheFireRate) {
    GameObject* flashObject = GameObject::Create("Flash", &gun->transform());
    auto* flash = flashObject->AddComponent<MeshRenderer>();
    gun->muzzleFlash = flash;
    std::vector<bool> lit;
    // Frame 4 comes 0.025 s after the shot and is still lit; frame 5 comes 0.033 s after it, past
    // the limit of 0.032 s. Eight frames end before the next shot can light it again.
    for (int i = 0; i < 8; ++i) {
        engine_.Tick(1.0 / 120.0);
        lit.push_back(flash->enabled());
    }
    // 0.33 x 0.097 s is just under 4 frames of 1/120 s; the next shot comes on frame 13.
    EXPECT_EQ(lit, (std::vector<bool>{true, true, true, true, false, false, false, false}));
}

// ---- a robber's health ----

TEST(RobberHealth, WeaponsReachItByItsLayerAndItsDeathCountsItOffItsShootingTask) {
    engine::Engine engine;
    GameObject* task = GameObject::Create("B-ShootingTask");
    GameObject::Create("Start", &task->transform());
    GameObject* robbers = GameObject::Create("Robbers", &task->transform());
    GameObject* gang = GameObject::Create("Gang", &robbers->transform());
    GameObject* gunman = GameObject::Create("Gunman", &gang->transform());
    gunman->SetLayer(kits::weapons::layers::Characters);
    auto* health = gunman->AddComponent<game::EnemyVehicleCharacterDamage>();
    // Added once the tree below the task is complete, since the list of enemies is expected to be
    // filled right away.
    auto* shooting = task->AddComponent<game::ShootingTaskController>();
    ASSERT_EQ(shooting->enemies.size(), 1u);

    kits::weapons::Damage shot;
    shot.amount = 60;
    shot.direction = {0, 0, 1};
    shot.fromPlayer = true;
    kits::weapons::HitResult first = kits::weapons::DeliverHit(*gunman, shot);
    EXPECT_EQ(first.targets, 1);
    EXPECT_FALSE(first.killed);
    // 100 - 60 leaves 40. The second shot would give -20, but the points stop at 0.
    EXPECT_FLOAT_EQ(health->hitPoints, 40);
    EXPECT_EQ(shooting->enemies.size(), 1u);

    kits::weapons::HitResult second = kits::weapons::DeliverHit(*gunman, shot);
    EXPECT_TRUE(second.killed);
    EXPECT_TRUE(health->isDead);
    EXPECT_FLOAT_EQ(health->hitPoints, 0);
    EXPECT_TRUE(shooting->enemies.empty()) << "a robber inside a group counts for it";
}

// ---- the robbers' car on its own ----

class RobberCar : public ::testing::Test {
protected:
    RobberCar() {
        Prefs::Open(prefs_.path());
        NavMesh::SetCacheDirectory({});
        NavFloor(120);
        group = GameObject::Create("Patrol");
        // A square with sides of 14 m; the order of creation is the order of the patrol. The car
        // starts 4 m from the first point and makes for the second.
        for (Vector3 p : {Vector3{0, 0, 0}, Vector3{14, 0, 0}, Vector3{14, 0, 14}, Vector3{0, 0, 14}})
            GameObject::Create("Point", &group->transform())->transform().SetPosition(p);
        player = GameObject::Create("Player");
        health = MakePlayerHealth(player);
        GameObject* car = GameObject::Create("Robber Car");
        car->transform().SetPosition({0, 0, -4});
        agent = CarAgent(car);
        ai = car->AddComponent<game::EnemyVehicleAI>();
        ai->WaypointGroup = &group->transform();
        ai->m_target = &player->transform();
        ai->listeningRange = 30;
        ai->speed = 9;
    }
    float ToPlayer() const {
        return Vector3::Distance(agent->transform().position(), player->transform().position());
    }

    test::TempDir prefs_;
    engine::Engine engine_;
    GameObject* group = nullptr;
    GameObject* player = nullptr;
    TestPlayerHealth* health = nullptr;
    NavMeshAgent* agent = nullptr;
    game::EnemyVehicleAI* ai = nullptr;
};

TEST_F(RobberCar, PatrolsItsLoopFromTheSecondWaypointWhileThePlayerIsFar) {
    // About 58 m from the nearest corner of the patrol, well beyond the listening range of 30 m,
    // yet still on the floor, which ends at 60.
    player->transform().SetPosition({55, 0, 55});
    std::vector<int> visited;
    for (int frame = 0; frame < 60 * 24 && visited.size() < 5; ++frame) {
        engine_.Tick(1.0 / 60.0);
        // An index is noted when it changes, so the list holds the order of the waypoints and not
        // one entry for each frame.
        if (visited.empty() || visited.back() != ai->currentWaypointIndex) visited.push_back(ai->currentWaypointIndex);
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 0, 1}));
    EXPECT_FALSE(ai->isChasing());
    EXPECT_TRUE(health->hits.empty());
}

TEST_F(RobberCar, HearsThePlayerAtItsNextCheckChasesAndRunsThePlayerOverOnce) {
    // Nearly 37 m from the nearest corner, so the first check hears nothing.
    player->transform().SetPosition({40, 0, 40});
    engine_.RunFor(1);
    player->transform().SetPosition({14, 0, 20}); // within 30 m of the patrol now
    engine_.RunFor(1.5);
    EXPECT_FALSE(ai->isChasing()) << "it listens only every 3 s";
    // The car still patrols at 2.5 s; this second carries the clock to 3.5 s, past the check at 3
    // s.
    engine_.RunFor(1);
    EXPECT_TRUE(ai->isChasing());
    for (int i = 0; i < 60 * 10 && health->hits.empty(); ++i)
        engine_.Tick(1.0 / 60.0);
    ASSERT_EQ(health->hits.size(), 1u);
    EXPECT_FLOAT_EQ(health->hitPoints(), 0);
    EXPECT_EQ(health->health()->pendingDeaths(), 1) << "the player's own death runs";
    EXPECT_LT(ToPlayer(), 10.5f);

    // The player gets far away again: the car keeps after it and does not hit it twice.
    player->transform().SetPosition({-50, 0, -50});
    // At 9 m/s the car covers at most 36 m of the 90 or so in this time, so the chase is read from
    // its destination and not from its position.
    engine_.RunFor(4);
    EXPECT_TRUE(ai->isChasing());
    EXPECT_LT(FlatDistance(agent->destination(), player->transform().position()), 1.0f);
    EXPECT_EQ(health->hits.size(), 1u);
}

TEST_F(RobberCar, AGrenadeThatHitsTheCarGoesOffAsAnExplosive) {
    player->transform().SetPosition({55, 0, 55});
    GameObject* car = &agent->gameObject();
    car->AddComponent<BoxCollider>()->SetSize({2, 1.5f, 4.5f});
    // Kinematic, so that neither gravity nor the grenade's impact moves the car.
    car->AddComponent<Rigidbody>()->SetIsKinematic(true);
    engine_.RunFor(0.2);
    agent->Stop(); // it waits where the grenade falls
    engine_.RunFor(2);
    GameObject* grenade = GameObject::Create("Grenade");
    grenade->transform().SetPosition(car->transform().position() + Vector3(0, 3, 0));
    grenade->AddComponent<SphereCollider>()->SetRadius(0.1f);
    grenade->AddComponent<Rigidbody>();
    auto* explosive = grenade->AddComponent<game::ExplosiveObject>();
    ASSERT_TRUE(explosive->isGrenade);
    // The grenade has a little over 2 m to fall to the roof, which takes about 0.7 s, so the
    // impact lies well inside this time.
    engine_.RunFor(1.5);
    EXPECT_FALSE(explosive->isGrenade);
}

TEST_F(RobberCar, KnockedOutItStopsForGood) {
    // About 17 m from the car's start and so within hearing: a car that was not knocked out would
    // give chase.
    player->transform().SetPosition({10, 0, 10});
    engine_.RunFor(1);
    ai->ApplyDamage();
    // Time to come to rest before the position is taken; the 3 s that follow are long enough for
    // another listening check, which must not set it going again.
    engine_.RunFor(2);
    const Vector3 held = agent->transform().position();
    engine_.RunFor(3);
    EXPECT_LT(Vector3::Distance(held, agent->transform().position()), 0.05f);
    EXPECT_TRUE(health->hits.empty());
}

} // namespace
} // namespace convoytest
