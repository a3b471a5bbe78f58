// Physics through our components beside the same work done by Bullet alone, so the cost of the
// wrapper shows as the ratio of the pairs: boxes falling into heaps at 500 to 10,000 bodies (stepped in
// turn in one benchmark), Raycasts1000, Vehicles20.

#include "../Paired.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "kits/vehicle/VehicleController.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace engine;

namespace {

// 60 steps of 0.02 s follow 1.2 s of the fall.
constexpr int kStepsPerRun = 60;
constexpr float kDt = 0.02f;

// Our defaults, given to raw Bullet too: friction 0.6 (averaged; Bullet multiplies the two sides),
// no bounce, angular drag 0.05 a step, sleeping below 0.1.
constexpr float kFriction = 0.6f;
constexpr float kAngularDrag = 0.05f;

// Turns a drag that divides the speed by 1 + drag * dt each step into Bullet's damping, which
// multiplies it by (1 - damping) to the power dt. For drag 0.05 and dt 0.02 one step keeps
// 1/1.001, fifty steps keep about 0.951, so the damping is about 0.049.
float DampingFor(float drag, float dt) { return 1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt); }

// Unit boxes in a square grid of layers 1.5 m apart, each turned a little so that heaps form.
struct BoxPose {
    Vector3 position;
    Quaternion rotation;
};
// The pose depends only on i and count, so both worlds start out the same. For 500 boxes side is
// 10 and a layer holds 100: box 123 is cell 23 of layer 1, at x = -3, y = 2.5, z = -4.5. Rounding
// side up keeps within five layers, and the top one may be part full: 1000 boxes give layers of
// 225 and a last one of 100.
BoxPose BoxAt(int i, int count) {
    int layers = 5;
    int side = int(std::ceil(std::sqrt(double(count) / layers)));
    int layer = i / (side * side), cell = i % (side * side);
    Vector3 p{(float(cell % side) - side * 0.5f) * 1.5f, 1.0f + float(layer) * 1.5f,
              (float(cell / side) - side * 0.5f) * 1.5f};
    // The multipliers spread the angles without a random generator: box 1 gets 37, 53 and 19
    // degrees.
    return {p, Quaternion::Euler(float(i * 37 % 90), float(i * 53 % 360), float(i * 19 % 90))};
}

// The world holds plain pointers to the parts declared above it, so the order of the members
// matters: they are built before it and destroyed after it.
struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // These three lists own what Bullet only points to. A shape used by a body has to stay here as
    // long as the body does.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;

    RawWorld() { world.setGravity(btVector3(0, -9.81f, 0)); }
    ~RawWorld() {
        // Goes from the end because each removal shortens the list. Constraints leave before the
        // bodies they join, and the bodies leave the world before their owners free them.
        for (int i = world.getNumConstraints() - 1; i >= 0; --i)
            world.removeConstraint(world.getConstraint(i));
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }
    btRigidBody* Add(std::unique_ptr<btCollisionShape> shape, float mass, btVector3 at,
                     btQuaternion turn = btQuaternion::getIdentity()) {
        btVector3 inertia(0, 0, 0);
        // Bullet treats mass 0 as a static body, which keeps zero inertia.
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btTransform t(turn, at);
        motions.push_back(std::make_unique<btDefaultMotionState>(t));
        // The body keeps the raw motion state and shape pointers. Moving the unique_ptr into
        // shapes afterwards does not move the shape itself, so the pointer stays good.
        btRigidBody::btRigidBodyConstructionInfo info(mass, motions.back().get(), shape.get(), inertia);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        shapes.push_back(std::move(shape));
        btRigidBody* b = bodies.back().get();
        b->setSleepingThresholds(0.1f, 0.1f);
        world.addRigidBody(b);
        return b;
    }
};

void OurGround() {
    GameObject* g = GameObject::Create("Ground");
    // The slab is 1 m thick, so a centre at -0.5 puts its top at y = 0. The raw worlds place
    // theirs at the same height.
    g->transform().SetPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
}

std::unique_ptr<Engine> OurBoxes(int count) {
    // The engine comes first, because the objects created below belong to the one that is alive.
    auto engine = std::make_unique<Engine>();
    OurGround();
    for (int i = 0; i < count; ++i) {
        BoxPose at = BoxAt(i, count);
        GameObject* o = GameObject::Create("Box");
        o->transform().SetPositionAndRotation(at.position, at.rotation);
        o->AddComponent<BoxCollider>();
        o->AddComponent<Rigidbody>();
    }
    engine->Tick(0.0); // starts everything
    engine->Tick(kDt); // and puts the shapes into the world: the first step, untimed on both sides
    return engine;
}

std::unique_ptr<RawWorld> RawBoxes(int count) {
    auto raw = std::make_unique<RawWorld>();
    // Ours does not refresh the bounds of sleeping and static objects every step either.
    raw->world.setForceUpdateAllAabbs(false);
    // Bullet multiplies the friction of the two bodies, so each gets the root, about 0.775, and a
    // pair comes to 0.6. That equals the average of 0.6 and 0.6 on our side.
    const float side = std::sqrt(kFriction);
    raw->Add(std::make_unique<btBoxShape>(btVector3(200, 0.5f, 200)), 0, btVector3(0, -0.5f, 0))
        ->setFriction(side);
    for (int i = 0; i < count; ++i) {
        BoxPose at = BoxAt(i, count);
        Quaternion q = at.rotation;
        // Bullet takes half extents, so this is a 1 m cube.
        btRigidBody* b = raw->Add(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)), 1,
                                  btVector3(at.position.x, at.position.y, at.position.z),
                                  btQuaternion(q.x, q.y, q.z, q.w));
        b->setFriction(side);
        b->setRestitution(0);
        b->setDamping(0, DampingFor(kAngularDrag, kDt));
    }
    // With 0 as the most substeps, Bullet advances by exactly the time given and does not save up
    // a remainder. This is the untimed first step that matches the second Tick in OurBoxes.
    raw->world.stepSimulation(kDt, 0, kDt);
    return raw;
}

// One fixed step per frame for ours (the whole engine tick), one stepSimulation for raw Bullet: both
// worlds side by side, stepped in turn.
void BM_PhysicsBoxes(benchmark::State& state) {
    const int count = int(state.range(0));
    bench::Paired pair;
    for (auto _ : state) {
        // Fresh worlds for each iteration, so each one times the same stretch of the fall.
        // Building them lies outside the paired turns.
        auto engine = OurBoxes(count);
        auto raw = RawBoxes(count);
        for (int s = 0; s < kStepsPerRun; ++s)
            pair.Turn([&] { engine->Tick(kDt); }, [&] { raw->world.stepSimulation(kDt, 0, kDt); });
        pair.EndIteration(state);
        // Taken down after the iteration's timing has been closed.
        raw.reset();
        engine.reset();
    }
    pair.Report(state, kStepsPerRun);
}
BENCHMARK(BM_PhysicsBoxes)->Arg(500)->Arg(1000)->Arg(3000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A town-like field of 400 static boxes and 100 resting bodies; 1,000 rays a frame from random
// points in random directions, 50 m long.
struct RayFixture {
    std::vector<Vector3> from, dir;
    // The fixed seed gives both raycast benchmarks the same 1,000 rays.
    RayFixture() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-40, 40), unit(-1, 1);
        for (int i = 0; i < 1000; ++i) {
            // Origins lie between 1 m and 5 m above the ground.
            from.push_back({pos(rng), 1.0f + (unit(rng) + 1) * 2, pos(rng)});
            // The vertical part is cut to 0.3 before normalizing, so the rays run mostly level
            // across the field.
            dir.push_back(Vector3(unit(rng), unit(rng) * 0.3f, unit(rng)).Normalized());
        }
    }
    // A grid of 20 by 20 at 4 m spacing: box 45 is column 5, row 2, at x = -20, z = -32.
    static Vector3 BoxAt(int i) { return {float(i % 20) * 4.0f - 40.0f, 1.0f, float(i / 20) * 4.0f - 40.0f}; }
};

void BM_Raycasts1000_Ours(benchmark::State& state) {
    Engine engine;
    RayFixture f;
    OurGround();
    for (int i = 0; i < 400; ++i) {
        GameObject* o = GameObject::Create("Block");
        o->transform().SetPosition(RayFixture::BoxAt(i));
        o->AddComponent<BoxCollider>()->SetSize({1.5f, 2, 1.5f});
    }
    for (int i = 0; i < 100; ++i) {
        GameObject* o = GameObject::Create("Crate");
        // Two metres over on both axes puts a sphere midway between four grid points, clear of the
        // blocks.
        o->transform().SetPosition(RayFixture::BoxAt(i) + Vector3(2, 0, 2));
        o->AddComponent<SphereCollider>();
        o->AddComponent<Rigidbody>();
    }
    // The world is stepped only here, not in the timed loop, so each iteration casts the same rays
    // at an unchanged scene.
    engine.RunFrames(10, kDt);
    int hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        for (size_t i = 0; i < f.from.size(); ++i)
            hits += Physics::Raycast(f.from[i], f.dir[i], hit, 50.0f);
    }
    benchmark::DoNotOptimize(hits);
    // Compare this with the same counter in the Bullet benchmark: a clear difference would mean
    // that the two are not answering the same question.
    state.counters["hits_per_frame"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_Raycasts1000_Ours)->Unit(benchmark::kMicrosecond);

void BM_Raycasts1000_Bullet(benchmark::State& state) {
    RawWorld raw;
    RayFixture f;
    raw.Add(std::make_unique<btBoxShape>(btVector3(100, 0.5f, 100)), 0, btVector3(0, -0.5f, 0));
    for (int i = 0; i < 400; ++i) {
        Vector3 p = RayFixture::BoxAt(i);
        // Half extents again: the same 1.5 x 2 x 1.5 m block as on our side.
        raw.Add(std::make_unique<btBoxShape>(btVector3(0.75f, 1, 0.75f)), 0, btVector3(p.x, p.y, p.z));
    }
    for (int i = 0; i < 100; ++i) {
        Vector3 p = RayFixture::BoxAt(i) + Vector3(2, 0, 2);
        raw.Add(std::make_unique<btSphereShape>(0.5f), 1, btVector3(p.x, p.y, p.z));
    }
    for (int i = 0; i < 10; ++i)
        raw.world.stepSimulation(kDt, 0, kDt);
    int hits = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < f.from.size(); ++i) {
            btVector3 a(f.from[i].x, f.from[i].y, f.from[i].z);
            // Bullet casts between two points, so the direction is scaled to the 50 m that our
            // Raycast takes as a length.
            btVector3 b = a + btVector3(f.dir[i].x, f.dir[i].y, f.dir[i].z) * 50.0f;
            btCollisionWorld::ClosestRayResultCallback cb(a, b);
            // Selects Bullet's GJK convex cast for the ray test in place of its default simplex
            // method. The choice affects the time as well as the hits.
            cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            raw.world.rayTest(a, b, cb);
            hits += cb.hasHit();
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits_per_frame"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_Raycasts1000_Bullet)->Unit(benchmark::kMicrosecond);

// 20 cars on a slab, all on full throttle and turning, one physics step per frame.
void BM_Vehicles20_Ours(benchmark::State& state) {
    Engine engine;
    OurGround();
    std::vector<kits::VehicleController*> cars;
    for (int i = 0; i < 20; ++i) {
        // Activation is held back until the wheels are in the list, so the controller does not
        // wake up with none. ResumeActivation and ActivateBuilt below then start the finished car.
        engine.SuspendActivation();
        GameObject* car = GameObject::Create("Car");
        // Five columns and four rows, 12 m apart: car 7 stands at x = 0, z = -12.
        car->transform().SetPosition({float(i % 5) * 12.0f - 24.0f, 0.8f, float(i / 5) * 12.0f - 24.0f});
        car->AddComponent<BoxCollider>()->SetSize({1.8f, 0.5f, 4.0f});
        auto* rb = car->AddComponent<Rigidbody>();
        rb->SetMass(1200);
        rb->SetCenterOfMass({0, -0.3f, 0});
        auto* v = car->AddComponent<kits::VehicleController>();
        for (Vector3 p : {Vector3{-0.8f, -0.3f, 1.3f}, Vector3{0.8f, -0.3f, 1.3f},
                          Vector3{-0.8f, -0.3f, -1.3f}, Vector3{0.8f, -0.3f, -1.3f}}) {
            kits::VehicleWheel w;
            w.position = p;
            w.radius = 0.35f;
            v->wheels.push_back(w);
        }
        engine.ResumeActivation();
        engine.ActivateBuilt(car);
        cars.push_back(v);
    }
    // 0.4 s without input, untimed, for the cars to come down onto their wheels.
    engine.RunFrames(20, kDt);
    for (auto _ : state) {
        for (auto* v : cars)
            v->SetInput(0.3f, 1, 0, 0);
        engine.Tick(kDt);
    }
}
BENCHMARK(BM_Vehicles20_Ours)->Unit(benchmark::kMicrosecond);

void BM_Vehicles20_Bullet(benchmark::State& state) {
    RawWorld raw;
    raw.Add(std::make_unique<btBoxShape>(btVector3(100, 0.5f, 100)), 0, btVector3(0, -0.5f, 0));
    // Keeps a pointer to the world, and each vehicle keeps one to this caster, so it is declared
    // between them.
    btDefaultVehicleRaycaster caster(&raw.world);
    std::vector<std::unique_ptr<btRaycastVehicle>> cars;
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = 20;
    tuning.m_suspensionCompression = 2.7f;
    tuning.m_suspensionDamping = 4.5f;
    tuning.m_frictionSlip = 2;
    tuning.m_maxSuspensionForce = 1e5f;
    for (int i = 0; i < 20; ++i) {
        auto compound = std::make_unique<btCompoundShape>();
        btTransform local;
        local.setIdentity();
        // A Bullet body's origin is its centre of mass. Raising the box 0.3 m inside the compound
        // lowers that centre relative to the box, as SetCenterOfMass does for our car. The body
        // therefore starts at 0.5 rather than 0.8.
        local.setOrigin(btVector3(0, 0.3f, 0));
        auto box = std::make_unique<btBoxShape>(btVector3(0.9f, 0.25f, 2.0f));
        compound->addChildShape(local, box.get());
        // The compound does not own its child, so the box is kept alive in the world's list.
        raw.shapes.push_back(std::move(box));
        btRigidBody* body =
            raw.Add(std::move(compound), 1200,
                    btVector3(float(i % 5) * 12.0f - 24.0f, 0.5f, float(i / 5) * 12.0f - 24.0f));
        // The body must not fall asleep, as the forces applied through the vehicle would not wake
        // it.
        body->setActivationState(DISABLE_DEACTIVATION);
        auto car = std::make_unique<btRaycastVehicle>(tuning, body, &caster);
        // Axis numbers for right, up and forward: x, y and z.
        car->setCoordinateSystem(0, 1, 2);
        // Attachment points are relative to the lowered centre of mass. With the 0.3 m suspension
        // at rest the wheel centre is at 0.5 + 0.3 - 0.3 = 0.5, the same as 0.8 - 0.3 for our car.
        // The order matters too: wheels 0 and 1 are the front pair.
        for (btVector3 p : {btVector3(-0.8f, 0.3f, 1.3f), btVector3(0.8f, 0.3f, 1.3f),
                            btVector3(-0.8f, 0.3f, -1.3f), btVector3(0.8f, 0.3f, -1.3f)})
            car->addWheel(p, btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.35f, tuning, p.z() > 0);
        raw.world.addAction(car.get());
        cars.push_back(std::move(car));
    }
    for (int i = 0; i < 20; ++i)
        raw.world.stepSimulation(kDt, 0, kDt);
    for (auto _ : state) {
        for (auto& car : cars) {
            // The front wheels steer and the rear wheels, 2 and 3, drive.
            car->setSteeringValue(0.2f, 0);
            car->setSteeringValue(0.2f, 1);
            car->applyEngineForce(4000, 2);
            car->applyEngineForce(4000, 3);
        }
        raw.world.stepSimulation(kDt, 0, kDt);
    }
    // The world holds plain pointers to the vehicles, and cars is destroyed before raw, so they
    // are taken out first.
    for (auto& car : cars)
        raw.world.removeAction(car.get());
}
BENCHMARK(BM_Vehicles20_Bullet)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
