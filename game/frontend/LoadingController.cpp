#include "game/frontend/LoadingController.h"

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Math.h"
#include "engine/serialize/Fields.h"
#include "game/core/UiText.h"

#include <string>

namespace game {

CONVOY_REGISTER(LoadingController)

void LoadingController::Reflect(engine::TypeBuilder<LoadingController>& t) {
    t.Field("movingObject", &LoadingController::movingObject);
    t.Field("text", &LoadingController::text);
    t.Field("speed", &LoadingController::speed);
}

std::string LoadingController::ProgressText(float progress) {
    return std::to_string(engine::Mathf::RoundToInt(progress * 100.0f)) + "%";
}

void LoadingController::Start() { StartSequence("LoadGameplay", LoadGameplay()); }

engine::Sequence LoadingController::LoadGameplay() {
    engine::Engine& e = engine::Engine::Current();
    // 0% first: the loader's own thread may be under way before its progress is first read.
    Show(0.0f);
    async = e.LoadSceneAsync(e.activeScene().buildIndex() + 1);
    ShowProgress();
    // Polled frame by frame rather than through a waiting predicate: the sequence dies with this
    // scene while it waits, and a predicate owning the operation must not be destroyed there.
    while (!async->isDone())
        co_await engine::NextFrame();
}

void LoadingController::Update() {
    if (!async) return;
    ShowProgress();
    if (engine::GameObject* o = movingObject) o->transform().Rotate(engine::Vector3{0.0f, 0.0f, speed});
}

// The event log gets each new value, so runs without a screen can follow the load.
void LoadingController::ShowProgress() { Show(async->progress()); }

void LoadingController::Show(float progress) {
    std::string now = ProgressText(progress);
    if (now == shown_) return;
    shown_ = now;
    SetUiText(text, now);
    engine::EventLog::Write("loading " + now);
}

} // namespace game
