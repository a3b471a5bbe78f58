// One headless frame of the gameplay scene with the on-foot player walking and turning (level 4's
// walk to the vault door), and the same frame with the player's own components switched off, so the
// difference is their share of the frame.

#include "app/host/Host.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serialize/ContentLibrary.h"
#include "game/core/SceneController.h"
#include "game/fps/ArmouredGunController.h"
#include "game/fps/ArmouredInputControl.h"
#include "game/fps/ArmouredIronsights.h"
#include "game/fps/ArmouredRigidbody.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/world/PlayerController.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

namespace {

std::string ContentDir() { return std::string(CONVOY_SOURCE_DIR) + "/content"; }

// Gives the scene's place in the library's list, since the session options choose a scene by
// number. A missing scene gives -1, which OnFootFrame turns into a skipped benchmark.
int GameplayIndex() {
    engine::ContentLibrary library(ContentDir());
    const auto& scenes = library.scenePaths();
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == "scenes/gameplay.json") return static_cast<int>(i);
    return -1;
}

void OnFootFrame(benchmark::State& state, bool playerComponents) {
    const auto prefs = std::filesystem::temp_directory_path() / "convoy-bench-on-foot";
    std::filesystem::create_directories(prefs);
    app::Options o;
    o.headless = true;
    o.contentDir = ContentDir();
    o.scene = GameplayIndex();
    o.prefsDir = prefs.string();
    auto session = std::make_unique<app::Session>(o);
    // Registered before Start, so the SceneController that carries level 4 is there when the first
    // scene comes up.
    session->BeforeFirstScene([](engine::Engine&) {
        engine::GameObject::Create("SceneController")->AddComponent<game::SceneController>()->currentLevel = 4;
    });
    std::string error;
    // The index is tested first, so Start is not called with -1.
    if (o.scene < 0 || !session->Start(error)) {
        state.SkipWithError("the gameplay scene does not load");
        return;
    }
    const double dt = 1.0 / 60.0;
    session->Frame(dt);
    // Straight to the walk: the driving task is over.
    game::GameController* gc = game::GameController::instance;
    if (gc && gc->m_levelController) gc->m_levelController->ChangeTask();
    // 90 frames at 1/60 s give the changed task 1.5 s of game time before the player is looked up.
    for (int i = 0; i < 90; ++i)
        session->Frame(dt);
    // A null at one stage of this lookup passes on to the next, so the single test of walker
    // covers a missing controller, a missing current player and a body without the component.
    game::PlayerController* players = gc ? gc->m_playerController.get() : nullptr;
    engine::GameObject* body = players && players->current()
                                   ? game::PlayerController::FirstPersonPlayerObject(*players->current())
                                   : nullptr;
    auto* walker = body ? body->GetComponent<game::ArmouredRigidbody>() : nullptr;
    if (!walker) {
        state.SkipWithError("no on-foot player");
        return;
    }
    if (!playerComponents) {
        // The components are disabled, not removed, and only after the same set-up as in the other
        // run, so the two runs differ in nothing else.
        body->GetComponent<game::ArmouredGunController>()->SetEnabled(false);
        body->GetComponent<game::ArmouredInputControl>()->SetEnabled(false);
        walker->SetEnabled(false);
        if (auto* sights = body->GetComponent<game::ArmouredGunController>()->IronsightsComponent.get())
            sights->SetEnabled(false);
    }
    // Walk in a wide circle on the forecourt, back to the start every few seconds.
    const engine::Vector3 start = body->transform().position();
    // Set once and held until ClearScripted below. The run without the player's components gets
    // the same input.
    engine::Input::SetButton("Forward", true);
    engine::Input::SetAxis("Mouse X", 1.5f);
    long frames = 0;
    for (auto _ : state) {
        session->Frame(dt);
        // 240 frames are 4 s of walking. The jump back is kept out of the timing, and the velocity
        // is zeroed so that the old motion does not carry on from the start point.
        if (++frames % 240 == 0) {
            state.PauseTiming();
            body->transform().SetPosition(start);
            if (auto* rb = body->GetComponent<engine::Rigidbody>()) rb->SetVelocity({});
            state.ResumeTiming();
        }
    }
    // Scripted input is static and would outlive this session, so it is cleared for the next
    // benchmark in the process.
    engine::Input::ClearScripted();
    // The session goes before its preferences directory is deleted. The error_code overload keeps
    // a failed delete from throwing.
    session.reset();
    std::error_code ec;
    std::filesystem::remove_all(prefs, ec);
}

void BM_OnFootFrame(benchmark::State& state) { OnFootFrame(state, true); }
void BM_OnFootFrameWithoutPlayerComponents(benchmark::State& state) { OnFootFrame(state, false); }
BENCHMARK(BM_OnFootFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnFootFrameWithoutPlayerComponents)->Unit(benchmark::kMillisecond);

} // namespace
