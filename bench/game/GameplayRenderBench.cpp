// Drawing the gameplay scene: the CPU's work of building the draw lists for the null backend, and
// the whole frame drawn by OpenGL (Mesa's llvmpipe on a machine without a GPU) at 1280 x 720 with the
// sun's shadows off, low and high. Counters give the draws, instances and triangles of a frame.

#include "app/host/Host.h"
#include "engine/core/Engine.h"
#include "engine/render/Draw2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/serialize/ContentLibrary.h"
#include "game/core/SceneController.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

namespace {

std::string ContentDir() { return std::string(CONVOY_SOURCE_DIR) + "/content"; }

int GameplayIndex() {
    engine::ContentLibrary library(ContentDir());
    const auto& scenes = library.scenePaths();
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == "scenes/gameplay.json") return static_cast<int>(i);
    return -1;
}

// Renderers without a shadow setting draw as they always did.
template <class R>
void SetShadows(R& render, int quality) {
    if constexpr (requires { render.SetShadowQuality(static_cast<decltype(render.shadowQuality())>(quality)); })
        render.SetShadowQuality(static_cast<decltype(render.shadowQuality())>(quality));
}

struct Game {
    std::filesystem::path prefs;
    std::unique_ptr<app::Session> session;

    Game() {
        prefs = std::filesystem::temp_directory_path() / "convoy-bench-render";
        std::filesystem::create_directories(prefs);
        app::Options o;
        o.headless = true;
        o.contentDir = ContentDir();
        o.scene = GameplayIndex();
        o.prefsDir = prefs.string();
        session = std::make_unique<app::Session>(o);
        session->BeforeFirstScene([](engine::Engine&) {
            auto* carried = engine::GameObject::Create("SceneController");
            carried->AddComponent<game::SceneController>()->currentLevel = 1;
        });
    }
    // The first level's opening view, a second into it.
    bool Start() {
        std::string error;
        if (GameplayIndex() < 0 || !session->Start(error)) return false;
        for (int i = 0; i < 60; ++i)
            session->Frame(1.0 / 60.0);
        return true;
    }
    ~Game() {
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(prefs, ec);
    }
};

// The HUD's draws: the GL backend draws each run of quads with one texture in one call.
int OverlayDraws() {
    int draws = 0;
    for (const auto& batch : engine::Draw2D::Collect())
        for (size_t i = 0; i < batch.quads.size(); ++draws) {
            size_t j = i + 1;
            while (j < batch.quads.size() && batch.quads[j].texture == batch.quads[i].texture &&
                   batch.quads[j].alphaOnly == batch.quads[i].alphaOnly)
                ++j;
            i = j;
        }
    return draws;
}

void Count(benchmark::State& state, const engine::FrameStats& s) {
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["instances"] = s.instances;
    state.counters["triangles"] = s.triangles;
    state.counters["hud_quads"] = s.quads2D;
    state.counters["hud_draws"] = OverlayDraws();
    state.counters["merged_meshes"] = static_cast<double>(engine::RenderSystem::Get().mergedMeshCount());
}

void BM_GameplayDrawLists(benchmark::State& state) {
    Game game;
    if (!game.Start()) {
        state.SkipWithError("the gameplay scene does not load");
        return;
    }
    auto& render = engine::RenderSystem::Get();
    for (auto _ : state)
        render.RenderNow();
    Count(state, render.stats());
}
BENCHMARK(BM_GameplayDrawLists)->Unit(benchmark::kMicrosecond);

// Arg: shadow quality, 0 off, 1 low, 2 high. The read-back at the end waits for the picture.
void BM_GameplayGlFrame(benchmark::State& state) {
    Game game;
    if (!game.Start()) {
        state.SkipWithError("the gameplay scene does not load");
        return;
    }
    auto& render = engine::RenderSystem::Get();
    if (!render.UseOffscreenGl(1280, 720)) {
        state.SkipWithError("no offscreen GL");
        return;
    }
    SetShadows(render, static_cast<int>(state.range(0)));
    render.RenderNow();
    render.ReadPixels();
    for (auto _ : state) {
        render.RenderNow();
        benchmark::DoNotOptimize(render.ReadPixels());
    }
    Count(state, render.stats());
}
BENCHMARK(BM_GameplayGlFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

BENCHMARK_MAIN();
