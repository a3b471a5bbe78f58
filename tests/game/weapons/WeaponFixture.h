/*
 * Gives weapon tests a running engine in which guns can be made, fired and watched. The
 * WeaponScene constructor fills the pool, passes the entry numbers to the shot effects and runs
 * the level on; Gun then hangs weapons under the camera and Target sets up probes that record
 * damage. A test writes to a gun's controls, steps the engine, and reads the gun, the probes or
 * the collected log. The pool and the effects are shared by all guns of a scene, and the effects
 * point to the gun made last until something changes that.
 */
#pragma once

// Small shooting scenes: a camera with a gun, a pool with marks, bursts, tracers and shells, the
// shot effects, and targets that count what reaches them.

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Decal.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/weapons/ArmouredShellEjection.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "game/weapons/ArmouredWeaponEffects.h"
#include "kits/weapons/Damage.h"
#include "kits/weapons/FadingDecal.h"
#include "kits/weapons/ObjectPool.h"
#include "kits/weapons/PooledEffect.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test {

using namespace engine;

// Takes every blow and remembers where it landed.
class TargetProbe : public Behaviour, public kits::weapons::Damageable {
    CONVOY_COMPONENT(TargetProbe, Behaviour)
public:
    kits::weapons::TargetKind kind = kits::weapons::TargetKind::Breakable;
    // In order of arrival and never cleared here, so a test can check both the number of hits and
    // each one's details.
    std::vector<kits::weapons::Damage> blows;
    kits::weapons::TargetKind targetKind() const override { return kind; }
    void ApplyDamage(const kits::weapons::Damage& d) override { blows.push_back(d); }
    // Sums the recorded amounts; 0 when nothing has hit.
    float taken() const {
        float t = 0;
        for (const auto& b : blows)
            t += b.amount;
        return t;
    }
    // Registers no fields: probes are set up in code by Target.
    static void Reflect(TypeBuilder<TargetProbe>&) {}
};

class WeaponScene : public ::testing::Test {
protected:
    // Limits handed to AddEntry for the matching pool entries, within reach of derived tests.
    static constexpr int kMarkCap = 20, kBurstCap = 12, kTracerCap = 16, kShellCap = 10;

    WeaponScene() {
        // Preferences go to a temporary folder, so what a test writes does not reach real
        // settings.
        Prefs::Open(prefs.path());
        // The text is copied into a string because a string_view does not keep its characters
        // alive. The lambda holds `this`, so it has to be removed before the fixture goes.
        logListener = EventLog::AddListener([this](std::string_view l) { log.emplace_back(l); });
        pool = GameObject::Create("Pool")->AddComponent<kits::weapons::ObjectPool>();
        // The callback builds one instance for the pool. The returned entry number is kept, as the
        // effects refer to pool entries by number.
        mark = pool->AddEntry("mark", [] {
            GameObject* o = GameObject::Create("Mark");
            o->AddComponent<Decal>()->size = {0.08f, 0.08f};
            o->AddComponent<kits::weapons::FadingDecal>();
            return o;
        }, kMarkCap);
        burst = pool->AddEntry("burst", [] {
            GameObject* o = GameObject::Create("Burst");
            auto* ps = o->AddComponent<ParticleSystem>();
            // Off, so that making an instance for the pool does not play it.
            ps->playOnAwake = false;
            ps->emissionRate = 12;
            ps->startLifetime = 0.4f;
            ps->startSpeed = 3.0f;
            o->AddComponent<kits::weapons::PooledEffect>();
            return o;
        }, kBurstCap);
        tracer = pool->AddEntry("tracer", [] {
            GameObject* o = GameObject::Create("Tracer");
            o->AddComponent<LineRenderer>();
            o->AddComponent<kits::weapons::Tracer>();
            return o;
        }, kTracerCap);
        shell = pool->AddEntry("shell", [] {
            GameObject* o = GameObject::Create("Shell");
            o->AddComponent<BoxCollider>()->SetSize({0.01f, 0.01f, 0.03f});
            o->AddComponent<Rigidbody>()->SetMass(0.01f);
            o->AddComponent<game::ArmouredShellEjection>();
            return o;
        }, kShellCap);
        GameObject* player = GameObject::Create("Player");
        effects = player->AddComponent<game::ArmouredWeaponEffects>();
        // All of these surfaces share one burst and one mark entry, so the entry used does not
        // tell which surface was hit.
        for (const char* tag : {"Metal", "Wood", "Dirt", "Glass", "Water", "Flesh"}) {
            game::SurfaceEffect s;
            s.tag = tag;
            s.impactPoolIndex = burst;
            s.marks = {mark};
            effects->surfaces.push_back(s);
        }
        effects->tracerPoolIndex = tracer;
        camera = GameObject::Create("Camera", &player->transform());
        camera->transform().SetPosition({0, 1.6f, 0});
        // Reloads wait until the level has run for 2 s.
        engine.RunFor(2.1, 1.0 / 60.0);
    }
    // This body runs while the members still exist. The log is declared after the engine and so is
    // destroyed before it; without the removal, a line written during the engine's shutdown would
    // land in a dead vector.
    ~WeaponScene() override {
        EventLog::RemoveListener(logListener);
        Prefs::Close();
    }

    // A gun in the camera's hands, set up by `configure` (before its own set-up runs again).
    template <class F>
    game::ArmouredWeaponBehaviour* Gun(F configure, const char* name = "Gun") {
        GameObject* o = GameObject::Create(name, &camera->transform());
        auto* g = o->AddComponent<game::ArmouredWeaponBehaviour>();
        g->mainCamTransform = &camera->transform();
        g->playerObj = &camera->transform().parent()->gameObject();
        g->WeaponEffectsComponent = effects;
        // Replaces any earlier gun, so with two guns in a scene the effects belong to the second.
        effects->WeaponBehaviorComponent = g;
        g->bulletMask = LayerMask::DefaultRaycastLayers();
        // A fixed seed repeats the same random sequence in every run. It is set before
        // `configure`, which may therefore choose another.
        g->SeedRandom(7);
        configure(*g);
        // Must follow `configure`, so that the set-up works from the test's numbers and not from
        // the defaults.
        g->InitializeWeapon();
        return g;
    }
    // A box with a probe that takes the hits; `tag` is its surface.
    TargetProbe* Target(const char* name, Vector3 at, Vector3 size, int layer = kits::weapons::layers::Breakables,
                        const char* tag = "Wood",
                        kits::weapons::TargetKind kind = kits::weapons::TargetKind::Breakable) {
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(at);
        o->SetLayer(layer);
        o->SetTag(tag);
        o->AddComponent<BoxCollider>()->SetSize(size);
        auto* p = o->AddComponent<TargetProbe>();
        p->kind = kind;
        return p;
    }

    void Frames(int n) { engine.RunFrames(n, 1.0 / 60.0); }
    // Adding a half before the cut rounds to the nearest frame: 0.55 s becomes 33 frames.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Holds the trigger for `s` seconds, then lets go for a frame.
    void Hold(game::ArmouredWeaponBehaviour& g, float s) {
        g.controls.fireHold = true;
        Seconds(s);
        g.controls.fireHold = false;
        Frames(1);
    }
    // Counts lines, not occurrences: a line that holds the text twice adds 1.
    int Lines(const std::string& part) const {
        int n = 0;
        for (const auto& l : log)
            n += l.find(part) != std::string::npos;
        return n;
    }

    TempDir prefs;
    Engine engine;
    std::vector<std::string> log;
    int logListener = 0;
    kits::weapons::ObjectPool* pool = nullptr;
    game::ArmouredWeaponEffects* effects = nullptr;
    GameObject* camera = nullptr;
    // -1 until the constructor stores the numbers that AddEntry returns.
    int mark = -1, burst = -1, tracer = -1, shell = -1;
};

} // namespace test
