/*
 * Starts the gameplay scene with a chosen level and mode already in place, then steps it at a
 * fixed rate until it is finished. The constructor prepares the host session and the screenshot
 * taker, Frame advances both, and Finish writes the picture and tears them down. The destructor
 * calls Finish as well, so ending a run early by hand is optional.
 */
#include "LevelSession.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/ContentLibrary.h"
#include "game/core/SceneController.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"

#include <gtest/gtest.h>

namespace playthrough {

std::string LevelSession::ContentDir() { return (test::SourceDir() / "content").string(); }

LevelSession::LevelSession(Mode mode, int level, const std::string& screenshot, long long atFrame,
                           std::optional<uint32_t> seed) {
    const int scene = engine::ContentLibrary(ContentDir()).SceneIndex("scenes/gameplay.json");
    EXPECT_GE(scene, 0) << "scenes/gameplay.json is not in the build order";
    // Leaves both pointers null and started_ false, which makes Frame do nothing and Finish return
    // true.
    if (scene < 0) return;
    app::Options options;
    options.headless = true;
    options.contentDir = ContentDir();
    options.scene = scene;
    options.prefsDir = prefs_.path().string();
    options.screenshotFile = screenshot;
    options.screenshotFrame = atFrame;
    options.seed = seed;
    session_ = std::make_unique<app::Session>(options);
    // Must be registered before Start, so that the object carrying the level and mode exists when
    // the gameplay scene loads.
    session_->BeforeFirstScene([mode, level](engine::Engine&) {
        auto* carried = engine::GameObject::Create("SceneController");
        auto* sc = carried->AddComponent<game::SceneController>();
        sc->currentLevel = level;
        sc->modeNumber = static_cast<int>(mode);
        sc->mainMenuSceneNo = 1;
    });
    std::string error;
    started_ = session_->Start(error);
    EXPECT_TRUE(started_) << error;
    shot_ = std::make_unique<app::ScreenshotTaker>(*session_);
    if (shot_->wanted()) shot_->UseOffscreenGl();
}

LevelSession::~LevelSession() { Finish(); }

void LevelSession::Frame() {
    if (!started_) return;
    session_->Frame(kDt);
    shot_->AfterFrame();
}

bool LevelSession::Finish() {
    // A repeated call, such as the destructor's, lands here and reports success, so a failed
    // picture shows only in the first result.
    if (!shot_) return true;
    const bool ok = shot_->Finish();
    // The taker was built on the session, so it goes first.
    shot_.reset();
    session_.reset();
    return ok;
}

game::GameController* LevelSession::gameController() const { return game::GameController::instance.get(); }

game::LevelsController* LevelSession::levels() const {
    game::GameController* gc = gameController();
    return gc ? gc->m_levelController.get() : nullptr;
}

} // namespace playthrough
