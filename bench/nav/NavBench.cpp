// Cost of navigation at the scale of the town: building the mesh, loading it from the cache, planning
// paths across it and moving a crowd over it each frame.

#include "engine/core/Engine.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSource.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>
#include <vector>

using namespace engine;

namespace {

constexpr float kFloor = 0.5f;
constexpr float kHalf = 100; // the town is 200 x 200 m

std::filesystem::path CacheDir() { return std::filesystem::temp_directory_path() / "convoy-bench-navcache"; }

// A street grid: 20 m blocks of buildings with 10 m streets between them.
void BuildTown() {
    auto* ground = GameObject::Create("Ground")->AddComponent<NavMeshSource>();
    ground->size = {2 * kHalf, 1, 2 * kHalf};
    for (float x = -kHalf + 10; x < kHalf - 10; x += 30)
        for (float z = -kHalf + 10; z < kHalf - 10; z += 30) {
            auto* block = GameObject::Create("Block")->AddComponent<NavMeshSource>();
            block->transform().SetPosition({x + 10, 5, z + 10});
            block->size = {20, 10, 20};
            block->walkable = false;
        }
}

// A point on a street: the grid lines between the blocks.
Vector3 StreetPoint(std::mt19937& rng) {
    std::uniform_int_distribution<int> line(0, 6);
    std::uniform_real_distribution<float> along(-kHalf + 3, kHalf - 3);
    float across = -kHalf + 5 + 30.0f * static_cast<float>(line(rng));
    return rng() % 2 ? Vector3{across, kFloor, along(rng)} : Vector3{along(rng), kFloor, across};
}

void BM_BuildTownMesh(benchmark::State& state) {
    for (auto _ : state) {
        Engine engine;
        NavMesh::SetCacheDirectory({});
        BuildTown();
        if (!NavMesh::Bake()) state.SkipWithError(NavMesh::LastBuild().error.c_str());
        state.counters["polygons"] = NavMesh::LastBuild().polygonCount;
        state.counters["tiles"] = NavMesh::LastBuild().tileCount;
    }
}
BENCHMARK(BM_BuildTownMesh)->Unit(benchmark::kMillisecond);

void BM_LoadTownMeshFromCache(benchmark::State& state) {
    {
        Engine engine;
        NavMesh::SetCacheDirectory(CacheDir());
        BuildTown();
        NavMesh::Bake();
    }
    for (auto _ : state) {
        Engine engine;
        NavMesh::SetCacheDirectory(CacheDir());
        BuildTown();
        NavMesh::Bake();
        if (!NavMesh::LastBuild().fromCache) state.SkipWithError("the cache was not used");
    }
}
BENCHMARK(BM_LoadTownMeshFromCache)->Unit(benchmark::kMillisecond);

void BM_PlanAcrossTown(benchmark::State& state) {
    Engine engine;
    NavMesh::SetCacheDirectory(CacheDir());
    BuildTown();
    auto* agent = GameObject::Create("Car")->AddComponent<NavMeshAgent>();
    agent->transform().SetPosition({-kHalf + 5, kFloor, -kHalf + 5});
    NavMesh::Bake();
    bool far = false;
    for (auto _ : state) {
        far = !far;
        benchmark::DoNotOptimize(agent->SetDestination(far ? Vector3{kHalf - 5, kFloor, kHalf - 5}
                                                           : Vector3{kHalf - 5, kFloor, -kHalf + 5}));
        benchmark::DoNotOptimize(agent->remainingDistance());
    }
}
BENCHMARK(BM_PlanAcrossTown)->Unit(benchmark::kMicrosecond);

// One frame of `agents` agents walking between street points, a new one each time they arrive; with
// the second argument, as many carving obstacles moving about as well.
void BM_CrowdFrame(benchmark::State& state) {
    Engine engine;
    NavMesh::SetCacheDirectory(CacheDir());
    BuildTown();
    std::mt19937 rng(7);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < state.range(0); ++i) {
        auto* a = GameObject::Create("Agent")->AddComponent<NavMeshAgent>();
        a->transform().SetPosition(StreetPoint(rng));
        bool car = i % 5 == 0;
        a->radius = car ? 1.2f : 0.4f;
        a->speed = car ? 8.0f : 3.5f;
        agents.push_back(a);
    }
    std::vector<NavMeshObstacle*> obstacles;
    for (int i = 0; i < state.range(1); ++i) {
        auto* o = GameObject::Create("Crate")->AddComponent<NavMeshObstacle>();
        o->transform().SetPosition(StreetPoint(rng) + Vector3{0, 1, 0});
        o->carving = true;
        obstacles.push_back(o);
    }
    NavMesh::Bake();
    for (NavMeshAgent* a : agents)
        a->SetDestination(StreetPoint(rng));
    engine.RunFrames(120);
    int frame = 0;
    for (auto _ : state) {
        for (NavMeshAgent* a : agents)
            if (!a->pathPending() && a->remainingDistance() < 1.0f) a->SetDestination(StreetPoint(rng));
        // Obstacles shift every half second.
        if (!obstacles.empty() && ++frame % 30 == 0)
            for (NavMeshObstacle* o : obstacles)
                o->transform().SetPosition(o->transform().position() + Vector3{0.5f, 0, 0});
        engine.Tick(1.0 / 60.0);
    }
    float moving = 0;
    for (NavMeshAgent* a : agents)
        moving += a->velocity().Magnitude() > 0.1f ? 1.0f : 0.0f;
    state.counters["moving"] = moving;
}
BENCHMARK(BM_CrowdFrame)->Args({50, 0})->Args({50, 10})->Args({100, 0})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
