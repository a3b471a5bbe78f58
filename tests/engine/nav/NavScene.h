#pragma once

#include "engine/core/Engine.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/NavMeshSource.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace test {

// A flat 40 x 40 m floor whose top is at y = 0.5, in a fresh engine with a private mesh cache.
class NavScene : public ::testing::Test {
protected:
    static constexpr float Floor = 0.5f;

    NavScene() {
        engine::NavMesh::SetCacheDirectory(cache.path());
        Box("Ground", {0, 0, 0}, {40, 1, 40}, true);
    }

    engine::NavMeshSource* Box(const char* name, engine::Vector3 position, engine::Vector3 size,
                               bool walkable) {
        auto* o = engine::GameObject::Create(name);
        o->transform().SetPosition(position);
        auto* s = o->AddComponent<engine::NavMeshSource>();
        s->size = size;
        s->walkable = walkable;
        return s;
    }
    // A blocking wall across x = 0 from z = -10 to z = 10.
    engine::NavMeshSource* Wall() { return Box("Wall", {0, 2, 0}, {1, 3, 20}, false); }

    engine::NavMeshAgent* Agent(const char* name, engine::Vector3 position, float radius = 0.5f) {
        auto* o = engine::GameObject::Create(name);
        o->transform().SetPosition(position);
        auto* a = o->AddComponent<engine::NavMeshAgent>();
        a->radius = radius;
        return a;
    }
    // A car: wider, faster, slower to turn.
    engine::NavMeshAgent* Car(const char* name, engine::Vector3 position) {
        auto* a = Agent(name, position, 1.2f);
        a->height = 1.6f;
        a->speed = 6;
        a->acceleration = 6;
        a->angularSpeed = 90;
        return a;
    }

    // Runs frames at 60 Hz until `done` holds or `seconds` pass; returns whether it held.
    template <class F>
    bool RunUntil(F done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            engine.Tick(1.0 / 60.0);
        }
        return done();
    }

    TempDir cache;
    engine::Engine engine;
};

inline float FlatDistance(engine::Vector3 a, engine::Vector3 b) {
    return engine::Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

} // namespace test
