/*
 * Turns on the loading indicator when EnableLoading is called and, after a fixed wait, loads the
 * scene that follows the active one in build order.
 */
#include "game/frontend/SplashScreen.h"

#include "engine/core/Engine.h"
#include "engine/serialize/Fields.h"

namespace game {

CONVOY_REGISTER(SplashScreen)

namespace {
constexpr double kSplashSeconds = 5.0;
}

void SplashScreen::Reflect(engine::TypeBuilder<SplashScreen>& t) {
    t.Operation("EnableLoading", &SplashScreen::EnableLoading);
}

void SplashScreen::EnableLoading() {
    if (engine::Transform* indicator = transform().GetChild(0)) indicator->gameObject().SetActive(true);
    // Stopping first makes a repeated call restart the wait instead of loading the scene twice.
    StopSequence("LoadNextScene");
    StartSequence("LoadNextScene", LoadNextScene());
}

engine::Sequence SplashScreen::LoadNextScene() {
    co_await engine::WaitSeconds(kSplashSeconds);
    engine::Engine& e = engine::Engine::Current();
    e.LoadScene(e.activeScene().buildIndex() + 1);
}

} // namespace game
