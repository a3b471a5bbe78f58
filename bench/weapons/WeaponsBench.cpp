// What shooting costs: HitScan1000 fires one charge of 1,000 hit-scan pellets (damage, impacts,
// marks and tracers included) into a scene of 500 box colliders; Frame200 steps one frame with 200
// live impact bursts, 200 marks and 200 ejected shells.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Decal.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/weapons/ArmouredShellEjection.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "game/weapons/ArmouredWeaponEffects.h"
#include "kits/weapons/FadingDecal.h"
#include "kits/weapons/ObjectPool.h"
#include "kits/weapons/PooledEffect.h"
#include "kits/weapons/Targets.h"

#include <benchmark/benchmark.h>
#include <filesystem>

using namespace engine;

namespace {

// The world both benchmarks share: a pool with four kinds of object and the effects component that
// refers to them by index. The indices are -1 until AddEntry returns the real ones. The destructor
// body closes Prefs while the engine, the first member, is still alive.
struct Scene {
    Engine engine;
    kits::weapons::ObjectPool* pool = nullptr;
    game::ArmouredWeaponEffects* effects = nullptr;
    int mark = -1, burst = -1, tracer = -1, shell = -1;

    // The cap is the same for all four pool entries.
    explicit Scene(int cap) {
        // Opened under the temporary directory before any component is made, so whatever the
        // weapons store stays out of other preference folders.
        Prefs::Open(std::filesystem::temp_directory_path() / "convoy-weapons-bench");
        pool = GameObject::Create("Pool")->AddComponent<kits::weapons::ObjectPool>();
        mark = pool->AddEntry("mark", [] {
            GameObject* o = GameObject::Create("Mark");
            o->AddComponent<Decal>();
            o->AddComponent<kits::weapons::FadingDecal>();
            return o;
        }, cap);
        // Particles live 5 s and the effect 10 s, far longer than one frame of 1/60 s, so bursts
        // stay live across many iterations.
        burst = pool->AddEntry("burst", [] {
            GameObject* o = GameObject::Create("Burst");
            auto* ps = o->AddComponent<ParticleSystem>();
            ps->playOnAwake = false;
            ps->emissionRate = 10;
            ps->startLifetime = 5.0f;
            o->AddComponent<kits::weapons::PooledEffect>()->lifetime = 10.0f;
            return o;
        }, cap);
        tracer = pool->AddEntry("tracer", [] {
            GameObject* o = GameObject::Create("Tracer");
            o->AddComponent<LineRenderer>();
            o->AddComponent<kits::weapons::Tracer>();
            return o;
        }, cap);
        shell = pool->AddEntry("shell", [] {
            GameObject* o = GameObject::Create("Shell");
            o->AddComponent<BoxCollider>()->SetSize({0.01f, 0.01f, 0.03f});
            o->AddComponent<Rigidbody>()->SetMass(0.01f);
            o->AddComponent<game::ArmouredShellEjection>();
            o->SetLayer(2);
            return o;
        }, cap);
        effects = GameObject::Create("Effects")->AddComponent<game::ArmouredWeaponEffects>();
        // Both surfaces share the same burst and mark entries, so the tag changes which effect is
        // looked up but not what it costs. The indices are copied here, so the pool entries have
        // to be added first.
        for (const char* tag : {"Metal", "Wood"}) {
            game::SurfaceEffect s;
            s.tag = tag;
            s.impactPoolIndex = burst;
            s.marks = {mark};
            effects->surfaces.push_back(s);
        }
        effects->tracerPoolIndex = tracer;
    }
    ~Scene() { Prefs::Close(); }
};

void HitScan1000(benchmark::State& state) {
    // Up to 1,000 impacts compete for pools capped at 200, so a shot also measures a pool at its
    // limit.
    Scene s(200);
    // 500 boxes in a wall of 25 x 20 at 30 m, half of them breakables with hit points to spare.
    for (int i = 0; i < 500; ++i) {
        GameObject* o = GameObject::Create("Box");
        // Box 37 is column 12, row 1, so it sits at (0, -7, 30). The wall spans -12 to 12 across
        // and -8 to 11 up.
        o->transform().SetPosition({static_cast<float>(i % 25) - 12.0f, static_cast<float>(i / 25) - 8.0f, 30.0f});
        o->AddComponent<BoxCollider>()->SetSize({0.9f, 0.9f, 0.9f});
        // A row has 25 boxes, an odd number, so the two tags alternate up the wall as well as
        // along it.
        o->SetTag(i % 2 ? "Metal" : "Wood");
        if (i % 2 == 0) {
            o->SetLayer(1);
            // Hit points this high keep the boxes standing, so later shots meet the same wall as
            // the first.
            o->AddComponent<kits::weapons::BreakableObject>()->hitPoints = 1e12f;
        }
    }
    GameObject* cam = GameObject::Create("Camera");
    auto* gun = GameObject::Create("Gun", &cam->transform())->AddComponent<game::ArmouredWeaponBehaviour>();
    gun->mainCamTransform = &cam->transform();
    gun->WeaponEffectsComponent = s.effects;
    // The gun and the effects point at each other; both links are set before InitializeWeapon.
    s.effects->WeaponBehaviorComponent = gun;
    gun->projectileCount = 1000;
    gun->shotSpread = 0.35f;
    gun->bulletsPerClip = gun->bulletsToReload = gun->bulletsLeft = 1000000;
    gun->InitializeWeapon();
    // Three untimed frames let the new objects start up before the first shot.
    s.engine.RunFrames(3, 1.0 / 60.0);
    for (auto _ : state) {
        // Only 1/60 s of engine time passes between iterations, so the last shot is put back in
        // time to let the next one fire at once.
        gun->lastFireTime = -16.0;
        gun->Fire();
        s.engine.RunFrames(1, 1.0 / 60.0);
    }
    // At least 1 in the divisor avoids a division by zero if no shot was counted. 9,500 hits in 10
    // shots read as 950.
    state.counters["hits/shot"] = benchmark::Counter(static_cast<double>(gun->tally().hits) /
                                                     static_cast<double>(std::max(1, gun->tally().shots)));
}
BENCHMARK(HitScan1000)->Unit(benchmark::kMillisecond);

void Frame200(benchmark::State& state) {
    Scene s(200);
    GameObject* ground = GameObject::Create("Ground");
    // A box one unit high centred at -0.5 has its top at y = 0, the height at which the marks are
    // placed.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
    for (int i = 0; i < 200; ++i) {
        // A grid of 20 by 10: number 45 lands at x = -5, z = 2.
        Vector3 at{static_cast<float>(i % 20) - 10.0f, 0.0f, static_cast<float>(i / 20)};
        // Looking along up turns the burst's forward axis away from the ground.
        s.pool->SpawnPooledObject(s.burst, at, Quaternion::LookRotation(Vector3::Up()));
        GameObject* m = s.pool->SpawnPooledObject(s.mark, at, Quaternion::Identity());
        m->GetComponent<kits::weapons::FadingDecal>()->Stick(&ground->transform(), at, Vector3::Up(), 0.0f);
        // Starts one unit above the ground, so the shells have a fall and a landing to simulate.
        GameObject* c = s.pool->SpawnPooledObject(s.shell, at + Vector3{0, 1.0f, 0}, Quaternion::Identity());
        auto* e = c->GetComponent<game::ArmouredShellEjection>();
        // The rigidbody is handed over before InitializeShell, which is then called with the link
        // in place.
        e->RigidbodyComponent = c->GetComponent<Rigidbody>();
        e->InitializeShell(0.25f, 0.25f, 1000, nullptr);
    }
    for (auto _ : state)
        s.engine.RunFrames(1, 1.0 / 60.0);
    // Nothing is spawned again during the loop, so this shows how many of the 600 objects were
    // still live at the end; a lower figure means later frames had less to do.
    state.counters["live"] = benchmark::Counter(s.pool->LiveCount(s.burst) + s.pool->LiveCount(s.mark) +
                                                s.pool->LiveCount(s.shell));
}
BENCHMARK(Frame200)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main at global scope; both benchmarks have registered themselves by then.
BENCHMARK_MAIN();
