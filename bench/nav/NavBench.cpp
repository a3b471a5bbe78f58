// Cost of navigation at the scale of the town: building the mesh, loading it from the cache, planning
// paths across it and moving a crowd over it each frame, ours beside DetourCrowd alone on the same mesh.

#include "../Paired.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/detail/NavWorld.h"

#include <DetourCommon.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

using namespace engine;

namespace {

// Top of the ground slab, which is 1 m thick and centred on the origin.
constexpr float kFloor = 0.5f;
constexpr float kHalf = 100; // the town is 200 x 200 m

// Shared by every benchmark here except BM_BuildTownMesh. Nothing deletes it, so a mesh cached by
// one benchmark or run can serve the next.
std::filesystem::path CacheDir() { return std::filesystem::temp_directory_path() / "convoy-bench-navcache"; }

// A street grid: 20 m blocks of buildings with 10 m streets between them.
void BuildTown() {
    // The objects go into the engine that is alive, so callers construct an Engine first and bake
    // afterwards.
    auto* ground = GameObject::Create("Ground")->AddComponent<NavMeshSource>();
    ground->size = {2 * kHalf, 1, 2 * kHalf};
    // x and z run over -90, -60, -30, 0, 30 and 60, which makes 36 blocks. The first block covers
    // -90 to -70 and the next starts at -60, leaving a 10 m street. The strip after the last
    // block, from 80 to 100, is 20 m wide. StreetPoint relies on these numbers, so change both
    // together.
    for (float x = -kHalf + 10; x < kHalf - 10; x += 30)
        for (float z = -kHalf + 10; z < kHalf - 10; z += 30) {
            auto* block = GameObject::Create("Block")->AddComponent<NavMeshSource>();
            // The position is the block's centre: x and z are its low corner, hence the 10 m
            // offset, and a height of 5 makes it reach from 0 to 10.
            block->transform().SetPosition({x + 10, 5, z + 10});
            block->size = {20, 10, 20};
            block->walkable = false;
        }
}

// A point on a street: the grid lines between the blocks.
Vector3 StreetPoint(std::mt19937& rng) {
    // Seven lines fit the six blocks: -95, -65, -35, -5, 25, 55 and 85, each 5 m or more from a
    // wall. The point then lies anywhere along that line, up to 3 m from the town's edge, and the
    // last draw decides whether the line runs along x or z.
    std::uniform_int_distribution<int> line(0, 6);
    std::uniform_real_distribution<float> along(-kHalf + 3, kHalf - 3);
    float across = -kHalf + 5 + 30.0f * static_cast<float>(line(rng));
    return rng() % 2 ? Vector3{across, kFloor, along(rng)} : Vector3{along(rng), kFloor, across};
}

void BM_BuildTownMesh(benchmark::State& state) {
    for (auto _ : state) {
        // Engine and town are made anew inside the timed loop, so their cost is part of the result
        // along with the bake.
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
        // An untimed bake makes sure the cache holds the mesh. The inner scope destroys this
        // engine before the loop creates its own.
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
        // Without this test a bake that quietly rebuilt the mesh would be reported as a load.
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
    // Flips before each request, so no two requests in a row have the same destination. The agent
    // starts at (-95, -95): the first target is the opposite corner at (95, 95), the second is
    // (95, -95), straight down one street. The result is the mean of both kinds of path.
    bool far = false;
    for (auto _ : state) {
        // The engine is not ticked in this loop, so the agent stays put and each plan starts from
        // the same corner.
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
    // A fixed seed gives the same starting points and first destinations on each run.
    std::mt19937 rng(7);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < state.range(0); ++i) {
        auto* a = GameObject::Create("Agent")->AddComponent<NavMeshAgent>();
        a->transform().SetPosition(StreetPoint(rng));
        // Every fifth agent is a car, wider and faster: of 50 agents, 10 are cars and 40 are
        // walkers.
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
    // Destinations are given only after the bake, since planning needs the mesh.
    for (NavMeshAgent* a : agents)
        a->SetDestination(StreetPoint(rng));
    // Gets the crowd under way, untimed, so that the loop does not measure the standing start.
    engine.RunFrames(120);
    int frame = 0;
    for (auto _ : state) {
        // The pending test comes first: until a plan is finished, the remaining distance says
        // nothing about arrival.
        for (NavMeshAgent* a : agents)
            if (!a->pathPending() && a->remainingDistance() < 1.0f) a->SetDestination(StreetPoint(rng));
        // Obstacles shift every half second.
        if (!obstacles.empty() && ++frame % 30 == 0)
            for (NavMeshObstacle* o : obstacles)
                o->transform().SetPosition(o->transform().position() + Vector3{0.5f, 0, 0});
        engine.Tick(1.0 / 60.0);
    }
    // Counts the agents faster than 0.1 m/s after the last frame, which shows whether the timed
    // crowd was really walking.
    float moving = 0;
    for (NavMeshAgent* a : agents)
        moving += a->velocity().Magnitude() > 0.1f ? 1.0f : 0.0f;
    state.counters["moving"] = moving;
}
BENCHMARK(BM_CrowdFrame)->Args({50, 0})->Args({50, 10})->Args({100, 0})->Unit(benchmark::kMicrosecond);

// `agents` walkers and cars going from street point to street point, a new one when less than a
// metre is left: our agents (the whole engine tick) beside a DetourCrowd of the same agents on the
// same mesh, frame by frame in turn.
struct RawCrowd {
    // Both Detour objects are owned here and freed in the destructor. The mesh is only borrowed
    // and must outlive them.
    dtCrowd* crowd = dtAllocCrowd();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtQueryFilter filter = detail::NavWorld::Filter(NavMesh::AllAreas);
    std::vector<int> ids;
    std::vector<Vector3> targets;

    // ids[i] is the crowd's handle for the i-th agent added. Target and Arrived take that i, not
    // the handle.
    RawCrowd(dtNavMesh& mesh, int capacity) {
        query->init(&mesh, 2048);
        crowd->init(std::max(64, capacity), 2.0f, &mesh);
        static constexpr unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
        dtObstacleAvoidanceParams p;
        // Starts from the crowd's own defaults and replaces four fields, so the remaining
        // avoidance settings stay as Detour has them. The four profiles sample more finely from 0
        // to 3.
        std::memcpy(&p, crowd->getObstacleAvoidanceParams(0), sizeof p);
        for (int i = 0; i < 4; ++i) {
            p.velBias = 0.5f;
            p.adaptiveDivs = divs[i];
            p.adaptiveRings = rings[i];
            p.adaptiveDepth = depth[i];
            crowd->setObstacleAvoidanceParams(i, &p);
        }
        *crowd->getEditableFilter(0) = filter;
    }
    ~RawCrowd() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
    }
    void Add(Vector3 at, float radius, float speed) {
        dtCrowdAgentParams p{};
        p.radius = radius;
        p.height = 2;
        p.maxAcceleration = 8;
        p.maxSpeed = speed;
        // Both ranges grow with the radius and have a floor. A walker of 0.4 m gets 4.8 m and 12
        // m, a car of 1.2 m gets 14.4 m and 36 m.
        p.collisionQueryRange = std::max(radius * 12.0f, 2.0f);
        p.pathOptimizationRange = std::max(radius * 30.0f, 10.0f);
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE;
        // The finest of the profiles set in the constructor: 7 divisions, 3 rings, depth 3.
        p.obstacleAvoidanceType = 3;
        float ext[3] = {std::max(radius * 2, 1.0f), 2, std::max(radius * 2, 1.0f)}, near[3];
        dtPolyRef ref = 0;
        // The agent is added at the nearest point on the mesh rather than at the position asked
        // for.
        query->findNearestPoly(detail::V(at), ext, &filter, &ref, near);
        ids.push_back(crowd->addAgent(near, &p));
        targets.push_back(at);
    }
    void Target(size_t i, Vector3 to) {
        float ext[3] = {2, 4, 2}, near[3];
        dtPolyRef ref = 0;
        query->findNearestPoly(detail::V(to), ext, &filter, &ref, near);
        // With no polygon in reach of the point, the agent keeps the target it had.
        if (ref) crowd->requestMoveTarget(ids[i], ref, near);
    }
    // What a DetourCrowd user reads for "arrived": the end among the corners ahead, within a metre.
    bool Arrived(size_t i) const {
        const dtCrowdAgent* ag = crowd->getAgent(ids[i]);
        // A failed request counts as arrived, so the caller hands out a new target and the agent
        // is not stuck. A request still being worked on does not count.
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return ag->targetState == DT_CROWDAGENT_TARGET_FAILED;
        if (ag->ncorners == 0) return true;
        // The crowd keeps only the next few corners. Unless the last of them is the path's end,
        // more path follows and the distance left is not known.
        if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) return false;
        float left = 0;
        const float* from = ag->npos;
        for (int c = 0; c < ag->ncorners; ++c) {
            // Measured along the corners, not straight to the end: a corner 0.6 m away and the end
            // 0.3 m beyond it make 0.9 m, which is arrived.
            left += dtVdist(from, ag->cornerVerts + c * 3);
            from = ag->cornerVerts + c * 3;
        }
        return left < 1.0f;
    }
};

void BM_CrowdBesideDetour(benchmark::State& state) {
    constexpr int kFrames = 20;
    constexpr float kFrameDt = 1.0f / 60.0f;
    const int count = int(state.range(0));
    Engine engine;
    NavMesh::SetCacheDirectory(CacheDir());
    BuildTown();
    // The same seed on both sides, so equal numbers of draws give equal points.
    std::mt19937 ourRng(7), rawRng(7);
    std::vector<NavMeshAgent*> agents;
    std::vector<Vector3> starts;
    for (int i = 0; i < count; ++i) {
        auto* a = GameObject::Create("Agent")->AddComponent<NavMeshAgent>();
        a->transform().SetPosition(StreetPoint(ourRng));
        starts.push_back(a->transform().position());
        bool car = i % 5 == 0;
        a->radius = car ? 1.2f : 0.4f;
        a->speed = car ? 8.0f : 3.5f;
        a->autoBraking = false; // DetourCrowd alone does not brake for the end of the path
        agents.push_back(a);
    }
    NavMesh::Bake();
    // Made after the bake, because it takes the finished mesh, and declared after the engine, so
    // it is destroyed before the mesh's owner.
    RawCrowd raw(NavSystem::Get().world()->mesh(), count);
    for (int i = 0; i < count; ++i) {
        // The point is thrown away. The draw keeps rawRng level with ourRng, which has already
        // drawn the starts, so agent i gets the same first target on both sides.
        StreetPoint(rawRng);
        bool car = i % 5 == 0;
        raw.Add(starts[size_t(i)], car ? 1.2f : 0.4f, car ? 8.0f : 3.5f);
    }
    for (NavMeshAgent* a : agents)
        a->SetDestination(StreetPoint(ourRng));
    for (size_t i = 0; i < raw.ids.size(); ++i)
        raw.Target(i, StreetPoint(rawRng));
    auto ourFrame = [&] {
        for (NavMeshAgent* a : agents)
            if (!a->pathPending() && a->remainingDistance() < 1.0f) a->SetDestination(StreetPoint(ourRng));
        engine.Tick(kFrameDt);
    };
    auto rawFrame = [&] {
        for (size_t i = 0; i < raw.ids.size(); ++i)
            if (raw.Arrived(i)) raw.Target(i, StreetPoint(rawRng));
        raw.crowd->update(kFrameDt, nullptr);
    };
    // Two seconds of untimed walking on both sides before measuring.
    for (int f = 0; f < 120; ++f) {
        ourFrame();
        rawFrame();
    }
    bench::Paired pair;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f)
            pair.Turn(ourFrame, rawFrame);
        pair.EndIteration(state);
    }
    pair.Report(state, kFrames);
}
// Manual time, because one iteration runs both sides and the ordinary clock would add them
// together.
BENCHMARK(BM_CrowdBesideDetour)->Arg(50)->Arg(100)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
