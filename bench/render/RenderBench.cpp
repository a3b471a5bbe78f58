// The CPU cost of drawing a town: 5,000 static objects (a few meshes, a few dozen materials), with
// lights, fog, particles and a tracer, through the null backend (scene walk, culling, batching) and
// through OpenGL on Mesa (offscreen; skipped where there is none).

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

using namespace engine;

namespace {

// The engine is the first member, so it exists before the constructor body makes objects, and
// movers is destroyed before it.
struct Town {
    Engine engine;
    std::vector<Transform*> movers;

    explicit Town(int objects, bool gl) {
        Draw2D::SetScreenSize({640, 360});
        // Without offscreen GL the town stays empty; Frames notices through drawsPixels() and
        // skips the run.
        if (gl && !RenderSystem::Get().UseOffscreenGl(640, 360)) return;
        // A fixed seed gives each run the same town. Adding, removing or reordering draws from rng
        // changes everything placed after them, so results would no longer compare.
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> pos(-250.0f, 250.0f), height(2.0f, 20.0f), unit(0.0f, 1.0f);
        std::vector<std::shared_ptr<Material>> materials;
        for (int i = 0; i < 24; ++i)
            materials.push_back(Material::Make(Color(unit(rng), unit(rng), unit(rng))));
        // Box is listed twice, so i % 4 makes half of the buildings boxes and a quarter each
        // cylinders and spheres.
        const PrimitiveType meshes[] = {PrimitiveType::Box, PrimitiveType::Box, PrimitiveType::Cylinder,
                                        PrimitiveType::Sphere};
        for (int i = 0; i < objects; ++i) {
            GameObject* o = GameObject::Create("Building");
            float h = height(rng);
            // Raising the centre by half the height stands a mesh of unit height on the ground: h
            // = 10 puts the centre at 5.
            o->transform().SetPosition({pos(rng), h * 0.5f, pos(rng)});
            o->transform().SetLocalScale({4, h, 4});
            o->AddComponent<MeshFilter>()->sharedMesh = Primitives::Get(meshes[i % 4]);
            // 24 is a multiple of 4, so a material always meets the same slot of meshes (material
            // 5 goes with slot 1, a box). That gives at most 24 mesh and material pairs, not 96,
            // which matters to the batching figures.
            o->AddComponent<MeshRenderer>()->SetSharedMaterial(
                materials[static_cast<size_t>(i) % materials.size()]);
            // One in ten moves: 500 of 5,000.
            if (i % 10 == 0) movers.push_back(&o->transform());
        }
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        // Just outside the 500 x 500 square, looking across it. The far ground corners are about
        // 568 away, inside the far plane of 600.
        cam->transform().SetPosition({0, 15, -260});
        cam->transform().LookAt({0, 0, 0});
        cam->AddComponent<Camera>()->farClipPlane = 600;
        auto* settings = GameObject::Create("Settings")->AddComponent<RenderSettings>();
        settings->fog = true;
        GameObject::Create("Sun")->AddComponent<Light>()->transform().SetEulerAngles({50, 30, 0});
        for (int i = 0; i < 6; ++i) {
            auto* l = GameObject::Create("Lamp")->AddComponent<Light>();
            l->type = LightType::Point;
            l->transform().SetPosition({pos(rng), 3, pos(rng)});
        }
        for (int i = 0; i < 10; ++i) {
            auto* ps = GameObject::Create("Smoke")->AddComponent<ParticleSystem>();
            // Seeds 1 to 10 keep the systems different from each other but the same from run to
            // run.
            ps->randomSeed = static_cast<uint32_t>(i + 1);
            ps->emissionRate = 100;
            ps->startLifetime = 2.0f;
            ps->transform().SetPosition({pos(rng), 1, pos(rng) * 0.5f});
            // Two seconds is one full lifetime, so at 100 particles a second each system enters
            // the timing near its steady count of about 200.
            ps->Simulate(2.0f);
        }
        auto* tracer = GameObject::Create("Tracer")->AddComponent<LineRenderer>();
        tracer->SetPositions({{-20, 2, -200}, {20, 5, 0}});
    }
};

// Read once after the loop and set as plain counters, so the library reports them as they are and
// does not divide them by the iterations.
void Report(benchmark::State& state) {
    const FrameStats& s = RenderSystem::Get().stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["instances"] = s.instances;
    state.counters["particles"] = s.particles;
    state.counters["triangles"] = s.triangles;
}

// Shared body of the four town benchmarks. The town is built before the check for pixels, since
// its constructor is what asks for the GL backend; after SkipWithError the function must return
// without entering the loop.
void Frames(benchmark::State& state, bool gl, bool moving) {
    Town town(static_cast<int>(state.range(0)), gl);
    if (gl && !RenderSystem::Get().backend().drawsPixels()) {
        state.SkipWithError("no offscreen OpenGL here");
        return;
    }
    RenderSystem& rs = RenderSystem::Get();
    rs.RenderNow(); // uploads happen once, outside the timing
    float t = 0;
    for (auto _ : state) {
        if (moving) {
            t += 0.016f;
            // The steps follow a sine, so a mover swings about 12.5 units to one side and back in
            // some 393 frames and never drifts out of town. Moving the transforms is part of the
            // measured time.
            for (Transform* m : town.movers)
                m->Translate({0, 0, std::sin(t) * 0.1f}, Space::World);
        }
        rs.RenderNow();
    }
    // Read back after the loop, so no iteration pays for it.
    if (gl) benchmark::DoNotOptimize(rs.ReadPixels()); // the frames really were drawn
    Report(state);
}

void BM_NullBackend_StaticTown(benchmark::State& state) { Frames(state, false, false); }
void BM_NullBackend_TownWithMovers(benchmark::State& state) { Frames(state, false, true); }
void BM_MesaGl_StaticTown(benchmark::State& state) { Frames(state, true, false); }
void BM_MesaGl_TownWithMovers(benchmark::State& state) { Frames(state, true, true); }

// The whole engine frame of the same town (hooks, particles simulating, the frame build).
void BM_NullBackend_EngineTick(benchmark::State& state) {
    // Times Tick where Frames times RenderNow, with the same town and the null backend, so the two
    // results can be set side by side.
    Town town(static_cast<int>(state.range(0)), false);
    for (auto _ : state)
        town.engine.Tick(1.0 / 60);
    Report(state);
}

// Building the render lists only (null backend) at 1,000 to 20,000 renderers: every renderer walked
// (second argument 0) or the still ones culled by cell (1).
void BM_RenderList(benchmark::State& state) {
    Town town(static_cast<int>(state.range(0)), false);
    RenderSystem& rs = RenderSystem::Get();
    // Must come before the warm-up frames, so that they run in the mode being measured.
    rs.SetSpatialCulling(state.range(1) != 0);
    for (int i = 0; i < 12; ++i)
        rs.RenderNow(); // the still ones are filed
    for (auto _ : state)
        rs.Render();
    Report(state);
    // Set beside the renderer count, this shows how much of the walk the culling saved.
    state.counters["considered"] = rs.stats().renderersConsidered;
}

// Props of six different meshes, each district of four cells in a material of its own (kitbashed
// scenery): where merging a cell's draws that share a material pays. First argument: GL (1) or the
// null backend (0); second: merging off (0) or where it pays (1).
void BM_PropsTown(benchmark::State& state) {
    // Declared before anything is created, as in Town, so it outlives the other locals.
    Engine engine;
    Draw2D::SetScreenSize({1280, 720});
    RenderSystem& rs = RenderSystem::Get();
    const bool gl = state.range(0) != 0;
    if (gl && !rs.UseOffscreenGl(1280, 720)) {
        state.SkipWithError("no offscreen OpenGL here");
        return;
    }
    // Chosen before any prop exists, so the settling frames below already run with the setting
    // under test.
    rs.SetStaticMerging(state.range(1) != 0 ? StaticMerging::WherePays : StaticMerging::Off);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(0.0f, 512.0f), size(0.5f, 3.0f), unit(0.0f, 1.0f);
    std::vector<std::shared_ptr<Material>> districts;
    // One material for each square of an 8 x 8 grid of districts, 64 units on a side.
    for (int i = 0; i < 64; ++i)
        districts.push_back(Material::Make(Color(unit(rng), unit(rng), unit(rng))));
    const PrimitiveType meshes[] = {PrimitiveType::Box,      PrimitiveType::Sphere, PrimitiveType::Capsule,
                                    PrimitiveType::Cylinder, PrimitiveType::Plane,  PrimitiveType::Quad};
    for (int i = 0; i < 4000; ++i) {
        GameObject* o = GameObject::Create("Prop");
        Vector3 at{pos(rng) - 256.0f, 0, pos(rng) - 256.0f};
        o->transform().SetPosition(at);
        o->transform().SetLocalScale(Vector3::One() * size(rng));
        o->AddComponent<MeshFilter>()->sharedMesh = Primitives::Get(meshes[i % 6]);
        // Column times 8 plus row: x = -100 and z = 40 give floor(156 / 64) = 2 and floor(296 /
        // 64) = 4, so district 20.
        int district = static_cast<int>(std::floor((at.x + 256.0f) / 64.0f)) * 8 +
                       static_cast<int>(std::floor((at.z + 256.0f) / 64.0f));
        // A float drawn from the range can round up to 512, which would give column or row 8; the
        // clamp keeps the index within the 64 materials.
        o->AddComponent<MeshRenderer>()->SetSharedMaterial(
            districts[static_cast<size_t>(std::clamp(district, 0, 63))]);
    }
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform().SetPosition({0, 6, -200});
    cam->transform().LookAt({0, 0, 0});
    cam->AddComponent<Camera>()->farClipPlane = 400;
    GameObject::Create("Sun")->AddComponent<Light>()->transform().SetEulerAngles({50, 30, 0});
    // The count follows RenderGrid::kSettleFrames, so a longer settling time there lengthens this
    // warm-up too and stays out of the timing.
    for (int i = 0; i < 12 + RenderGrid::kSettleFrames; ++i)
        rs.RenderNow(); // filed, merged, uploaded
    for (auto _ : state)
        rs.RenderNow();
    if (gl) benchmark::DoNotOptimize(rs.ReadPixels());
    Report(state);
    state.counters["merged"] = static_cast<double>(rs.mergedMeshCount());
}

// Four runs: each backend with merging off and on.
BENCHMARK(BM_PropsTown)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);
// Six runs: each of the three sizes with culling off and on.
BENCHMARK(BM_RenderList)->ArgsProduct({{1000, 5000, 20000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NullBackend_StaticTown)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NullBackend_TownWithMovers)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NullBackend_EngineTick)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MesaGl_StaticTown)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MesaGl_TownWithMovers)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

// Expands to main, so it stands outside the unnamed namespace. The BENCHMARK lines above register
// themselves during static initialisation, before main runs.
BENCHMARK_MAIN();
