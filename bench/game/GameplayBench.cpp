// The gameplay scene: loading it, and one headless frame while the cash van drives through the town
// (with the share of the frame spent in the physics step).

#include "../Paired.h"
#include "app/host/Host.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSystem.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/ReadContext.h"
#include "game/core/SceneController.h"
#include "game/fps/ArmouredGunController.h"
#include "game/missions/GameController.h"
#include "game/world/ArmouredVanController.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "game/world/MyVehicleController.h"
#include "game/world/OpenWorldController.h"
#include "game/world/PlayerController.h"
#include "game/world/VanController.h"
#include "kits/fps/NpcAI.h"
#include "kits/waypoints/WaypointMover.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

std::string ContentDir() { return std::string(CONVOY_SOURCE_DIR) + "/content"; }

int GameplayIndex() {
    engine::ContentLibrary library(ContentDir());
    const auto& scenes = library.scenePaths();
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == "scenes/gameplay.json") return static_cast<int>(i);
    return -1;
}

// Two markers around the physics world in the frame's system order: the first is added before the
// scene creates the world, the second after.
struct PhysicsClock {
    Clock::time_point start;
    double seconds = 0;
};
struct PhysicsStart : engine::EngineSystem {
    explicit PhysicsStart(PhysicsClock& c) : clock(c) {}
    void PhysicsStep(float) override { clock.start = Clock::now(); }
    PhysicsClock& clock;
};
struct PhysicsStop : engine::EngineSystem {
    explicit PhysicsStop(PhysicsClock& c) : clock(c) {}
    void PhysicsStep(float) override {
        clock.seconds += std::chrono::duration<double>(Clock::now() - clock.start).count();
    }
    PhysicsClock& clock;
};

// The same two markers around the navigation crowd's step, which runs in the animate pass.
struct NavStart : engine::EngineSystem {
    explicit NavStart(PhysicsClock& c) : clock(c) {}
    void Animate() override { clock.start = Clock::now(); }
    PhysicsClock& clock;
};
struct NavStop : engine::EngineSystem {
    explicit NavStop(PhysicsClock& c) : clock(c) {}
    void Animate() override {
        clock.seconds += std::chrono::duration<double>(Clock::now() - clock.start).count();
    }
    PhysicsClock& clock;
};

struct Game {
    std::filesystem::path prefs;
    std::unique_ptr<app::Session> session;
    PhysicsClock physics;
    PhysicsClock nav;
    bool navBracketed = false; // the crowd's step runs between the nav markers

    explicit Game(const char* name, int mode = 0) {
        prefs = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(prefs);
        app::Options o;
        o.headless = true;
        o.contentDir = ContentDir();
        o.scene = GameplayIndex();
        o.prefsDir = prefs.string();
        o.seed = 5; // the same waves, shots and effects every run
        session = std::make_unique<app::Session>(o);
        session->OnEngineCreated([this](engine::Engine& e) {
            e.AddSystem<PhysicsStart>(physics);
            navBracketed = engine::NavSystem::Find() == nullptr;
            e.AddSystem<NavStart>(nav);
            engine::NavSystem::Get(); // the crowd steps between the two nav markers
        });
        session->BeforeFirstScene([mode](engine::Engine&) {
            auto* carried = engine::GameObject::Create("SceneController");
            auto* sc = carried->AddComponent<game::SceneController>();
            sc->currentLevel = 1;
            sc->modeNumber = mode;
        });
    }
    bool Start() {
        std::string error;
        if (GameplayIndex() < 0 || !session->Start(error)) return false;
        session->engine().AddSystem<PhysicsStop>(physics);
        session->engine().AddSystem<NavStop>(nav);
        return true;
    }
    // Starts the scene and plays its first `frames` frames at 60 Hz; marks the benchmark skipped
    // when the scene does not load.
    bool StartAndPlay(benchmark::State& state, int frames) {
        if (!Start()) {
            state.SkipWithError("the gameplay scene does not load");
            return false;
        }
        for (int i = 0; i < frames; ++i)
            session->Frame(1.0 / 60.0);
        return true;
    }
    ~Game() {
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(prefs, ec);
    }
};

void BM_LoadGameplayScene(benchmark::State& state) {
    for (auto _ : state) {
        Game game("convoy-bench-load");
        if (!game.Start()) {
            state.SkipWithError("the gameplay scene does not load");
            return;
        }
        game.session->Frame(1.0 / 60.0); // its first frame: set-up of the level and its player
        state.PauseTiming();
        game.session.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadGameplayScene)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DrivingFrame(benchmark::State& state) {
    Game game("convoy-bench-frame");
    if (!game.StartAndPlay(state, 60)) return;
    const double dt = 1.0 / 60.0;
    game::PlayerController* players = game::GameController::instance->m_playerController;
    engine::GameObject* van = players ? players->m_player() : nullptr;
    game::MyVehicleController* controls = game::MyVehicleController::instance;
    if (!van || !controls) {
        state.SkipWithError("no van to drive");
        return;
    }
    const engine::Vector3 start = van->transform().position();
    const engine::Quaternion facing = van->transform().rotation();
    controls->Race(true);
    engine::Input::SetAxis("Vehicle Steer", 0.05f);
    long frames = 0;
    game.physics.seconds = 0;
    const auto begin = Clock::now();
    for (auto _ : state) {
        game.session->Frame(dt);
        // Every five seconds of driving, back to the start line before the street ends.
        if (++frames % 300 == 0) {
            state.PauseTiming();
            van->transform().SetPositionAndRotation(start, facing);
            if (auto* body = van->GetComponent<engine::Rigidbody>()) body->SetVelocity({});
            state.ResumeTiming();
        }
    }
    const double total = std::chrono::duration<double>(Clock::now() - begin).count();
    state.counters["physics_share"] = total > 0 ? game.physics.seconds / total : 0;
    state.counters["physics_ms"] = frames ? game.physics.seconds * 1000 / frames : 0;
}
BENCHMARK(BM_DrivingFrame)->Unit(benchmark::kMillisecond);

// Building the render lists of one driving frame (null backend: culling and batching only), with
// the still scenery culled by cell (1) or every renderer walked (0).
void BM_DrivingRenderList(benchmark::State& state) {
    Game game("convoy-bench-render");
    if (!game.Start()) {
        state.SkipWithError("the gameplay scene does not load");
        return;
    }
    const double dt = 1.0 / 60.0;
    engine::RenderSystem& render = engine::RenderSystem::Get();
    render.SetSpatialCulling(state.range(0) != 0);
    for (int i = 0; i < 60; ++i)
        game.session->Frame(dt);
    game::MyVehicleController* controls = game::MyVehicleController::instance;
    if (!controls) {
        state.SkipWithError("no van to drive");
        return;
    }
    controls->Race(true);
    engine::Input::SetAxis("Vehicle Steer", 0.05f);
    long frames = 0;
    for (auto _ : state) {
        if (++frames % 200 == 0) {
            game.session->Frame(dt);
        }
        double start = bench::ThreadSeconds();
        render.Render();
        state.SetIterationTime(bench::ThreadSeconds() - start);
    }
    state.counters["considered"] = render.stats().renderersConsidered;
    state.counters["instances"] = render.stats().instances;
    state.counters["renderers"] = double(render.renderers().size());
}
BENCHMARK(BM_DrivingRenderList)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The crowd's share, when the nav markers bracket its step (they must be added before the session
// makes its nav system, or they would time nothing).
void ReportNav(benchmark::State& state, const Game& game, long frames, double frameSeconds) {
    if (!game.navBracketed) {
        state.counters["nav_unmeasured"] = 1;
        return;
    }
    state.counters["nav_ms"] = frames ? game.nav.seconds * 1000 / frames : 0;
    if (frameSeconds > 0) state.counters["nav_share"] = game.nav.seconds / frameSeconds;
}

// Times one 60-Hz frame per iteration; reports the milliseconds a frame spends in the physics step
// and in the navigation crowd's step (the frame's own cost is the benchmark's CPU time).
void TimeFrames(benchmark::State& state, Game& game) {
    long frames = 0;
    game.physics.seconds = game.nav.seconds = 0;
    for (auto _ : state) {
        game.session->Frame(1.0 / 60.0);
        ++frames;
    }
    state.counters["physics_ms"] = frames ? game.physics.seconds * 1000 / frames : 0;
    ReportNav(state, game, frames, 0);
}

// A frame of the convoy under way: the armoured van on its route, six robbers' cars chasing it
// (the scene's three and three more of the same kinds) and their gunmen firing (the town's traffic
// is off, as in a battle).
void BM_ConvoyFrame(benchmark::State& state) {
    Game game("convoy-bench-convoy");
    if (!game.StartAndPlay(state, 1)) return;
    auto* gc = game::GameController::instance.get();
    engine::GameObject* van = gc->m_playerController->m_player();
    auto* hand = van ? van->GetComponent<game::VanController>() : nullptr;
    if (!hand || !hand->m_armouredVanController || !gc->VanWaypointManager) {
        state.SkipWithError("no convoy to start");
        return;
    }
    if (gc->Traffic) gc->Traffic->SetActive(false);
    if (engine::Transform* robbers = hand->m_armouredVanController->enemyParent) {
        std::vector<std::string> errors;
        engine::ContentLibrary* library = engine::ContentLibrary::Current();
        engine::ReadContext ctx("convoy bench", &errors, library);
        const char* kinds[] = {"sedan", "pickup", "suv"};
        for (int i = 0; i < 3 && library; ++i) {
            engine::Template car =
                library->LoadTemplate(std::string("templates/convoy/robber-") + kinds[i] + ".json", ctx);
            if (engine::GameObject* extra = engine::Instantiate(car, robbers))
                extra->transform().SetLocalPosition({i % 2 ? -2.5f : 2.5f, -0.85f, -58.0f - 12.0f * i});
        }
    }
    engine::Transform* tenth = gc->VanWaypointManager->transform().GetChild(9);
    van->transform().SetPositionAndRotation(tenth->position() + engine::Vector3(0, 1, -4), tenth->rotation());
    hand->m_armouredVanController->nextPoint = 9;
    hand->ActivateAIVehicle();
    hand->m_armouredVanController->StartAttack();
    for (int i = 0; i < 60 * 5; ++i) // under way, the gunmen firing
        game.session->Frame(1.0 / 60.0);
    TimeFrames(state, game);
    state.counters["robbers"] = static_cast<double>(hand->m_armouredVanController->enemyAgents.size());
}
BENCHMARK(BM_ConvoyFrame)->Unit(benchmark::kMillisecond);

// The heaviest frame of a convoy battle: the convoy of BM_ConvoyFrame with the shooter on the roof
// holding the fire button (shots, impacts, shell sounds), and robbers on foot beside the road going
// down one after another, so that a few dead bodies are always falling. Reports the whole frame and
// the shares of it spent in the physics step and the navigation crowd.
void BM_ConvoyBattleFrame(benchmark::State& state) {
    Game game("convoy-bench-battle");
    if (!game.StartAndPlay(state, 1)) return;
    auto* gc = game::GameController::instance.get();
    engine::GameObject* van = gc->m_playerController->m_player();
    auto* hand = van ? van->GetComponent<game::VanController>() : nullptr;
    engine::ContentLibrary* library = engine::ContentLibrary::Current();
    if (!hand || !hand->m_armouredVanController || !gc->VanWaypointManager || !library) {
        state.SkipWithError("no convoy to start");
        return;
    }
    game::ArmouredVanController* convoy = hand->m_armouredVanController;
    if (gc->Traffic) gc->Traffic->SetActive(false);
    std::vector<std::string> errors;
    engine::ReadContext ctx("convoy bench", &errors, library);
    if (engine::Transform* robbers = convoy->enemyParent) {
        const char* kinds[] = {"sedan", "pickup", "suv"};
        for (int i = 0; i < 3; ++i) {
            engine::Template car = library->LoadTemplate(std::string("templates/convoy/robber-") + kinds[i] + ".json", ctx);
            if (engine::GameObject* extra = engine::Instantiate(car, robbers))
                extra->transform().SetLocalPosition({i % 2 ? -2.5f : 2.5f, -0.85f, -58.0f - 12.0f * i});
        }
    }
    engine::Template onFoot = library->LoadTemplate("templates/robbers/robber-on-foot.json", ctx);
    engine::Transform* tenth = gc->VanWaypointManager->transform().GetChild(9);
    van->transform().SetPositionAndRotation(tenth->position() + engine::Vector3(0, 1, -4), tenth->rotation());
    convoy->nextPoint = 9;
    hand->ActivateAIVehicle();
    convoy->StartAttack();
    for (int i = 0; i < 60 * 5; ++i) // under way, the gunmen firing, the shooter on the roof
        game.session->Frame(1.0 / 60.0);
    engine::Input::SetButton("Fire", true);
    // A robber goes down every 0.5 s somewhere beside the van; a body stays for its 15 s.
    long frames = 0;
    int fallen = 0;
    double frameSeconds = 0;
    game.physics.seconds = game.nav.seconds = 0;
    for (auto _ : state) {
        if (frames % 30 == 0 && onFoot) {
            state.PauseTiming();
            const engine::Vector3 side = convoy->transform().right() * (fallen % 2 ? 6.0f : -6.0f);
            if (engine::GameObject* robber = engine::Instantiate(onFoot, convoy->transform().position() + side,
                                                                 convoy->transform().rotation()))
                if (auto* health = robber->GetComponent<game::EnemyVehicleCharacterDamage>()) {
                    health->ApplyDamage(health->hitPoints + 1, convoy->transform().right(),
                                        convoy->transform().position(), &convoy->transform(), true, false, nullptr, 0);
                    ++fallen;
                }
            state.ResumeTiming();
        }
        const auto start = Clock::now();
        game.session->Frame(1.0 / 60.0);
        frameSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        ++frames;
    }
    const double total = frameSeconds;
    engine::Input::SetButton("Fire", false);
    state.counters["physics_ms"] = frames ? game.physics.seconds * 1000 / frames : 0;
    state.counters["physics_share"] = total > 0 ? game.physics.seconds / total : 0;
    ReportNav(state, game, frames, total);
    state.counters["robbers_cars"] = static_cast<double>(convoy->enemyAgents.size());
    state.counters["fallen"] = fallen;
}
BENCHMARK(BM_ConvoyBattleFrame)->Unit(benchmark::kMillisecond);

// A frame of level 1 with all the town's traffic driving its loops.
void BM_TrafficFrame(benchmark::State& state) {
    Game game("convoy-bench-traffic");
    if (!game.StartAndPlay(state, 60)) return;
    TimeFrames(state, game);
}
BENCHMARK(BM_TrafficFrame)->Unit(benchmark::kMillisecond);

// Free mode's heaviest frame: a full wave of four robbers fighting the player in front of the bank
// (bursts, hits, shells and smoke), the town's traffic driving round, and the frame's draw lists
// built as the renderer would submit them. Reports the milliseconds of the physics step, the
// navigation crowd and the draw-list submission; the whole frame is the benchmark's CPU time.
void BM_FreeModeFrame(benchmark::State& state) {
    Game game("convoy-bench-free", 1);
    if (!game.StartAndPlay(state, 1)) return;
    auto* world = engine::FindObjectOfType<game::OpenWorldController>();
    if (!world || world->envNo < 0) {
        state.SkipWithError("no free-mode wave");
        return;
    }
    // The player holds out: the robbers keep firing while the frames are timed.
    auto* player = engine::FindObjectOfType<game::ArmouredGunController>();
    int wave = world->wave();
    while (world->noOfEnemies < game::OpenWorldController::MaxWave && wave < 12) {
        for (const auto& r : world->openWorldEnvironments[static_cast<size_t>(world->envNo)].enemies)
            if (auto* h = r ? r->GetComponent<game::EnemyVehicleCharacterDamage>() : nullptr)
                h->ApplyDamage(1000);
        game.session->Frame(1.0 / 60.0);
        wave = world->wave();
    }
    // The wave comes to the player and opens fire.
    auto fighting = [world] {
        int n = 0;
        for (const auto& r : world->openWorldEnvironments[static_cast<size_t>(world->envNo)].enemies)
            if (auto* ai = r ? r->GetComponent<kits::fps::NpcAI>() : nullptr;
                ai && ai->state() == kits::fps::NpcAI::State::Fighting)
                ++n;
        return n;
    };
    for (int i = 0; i < 60 * 120 && fighting() < 3; ++i) {
        if (player) player->hitPoints = 100;
        game.session->Frame(1.0 / 60.0);
    }
    state.counters["fighting"] = fighting();
    auto& render = engine::RenderSystem::Get();
    double renderSeconds = 0;
    long frames = 0;
    game.physics.seconds = game.nav.seconds = 0;
    for (auto _ : state) {
        if (player) player->hitPoints = 100;
        game.session->Frame(1.0 / 60.0);
        const auto start = Clock::now();
        render.RenderNow();
        renderSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        ++frames;
    }
    state.counters["physics_ms"] = frames ? game.physics.seconds * 1000 / frames : 0;
    state.counters["nav_ms"] = frames ? game.nav.seconds * 1000 / frames : 0;
    state.counters["render_submit_ms"] = frames ? renderSeconds * 1000 / frames : 0;
    int standing = 0;
    for (const auto& r : world->openWorldEnvironments[static_cast<size_t>(world->envNo)].enemies)
        standing += r ? 1 : 0;
    state.counters["robbers"] = standing;
    state.counters["cars"] =
        static_cast<double>(engine::FindObjectsOfType<kits::waypoints::WaypointMover>().size());
}
BENCHMARK(BM_FreeModeFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
