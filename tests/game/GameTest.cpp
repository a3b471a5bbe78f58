/*
 * Sets up and drives the game for tests and finds its objects afterwards. The constructor opens
 * the test's preferences, clears static state, starts listening to the event log and then creates
 * the engine with the fixture content; the destructor takes this down with the engine first. Tests
 * load a scene or start gameplay, run frames, and then look objects up by path or count the
 * recorded log lines.
 */
#include "GameTest.h"

#include "engine/core/EventLog.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/ContentLibrary.h"
#include "game/core/GameConstants.h"
#include "game/core/RewardedVideoHandler.h"
#include "game/core/SceneController.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/Timer.h"
#include "game/services/AdsManagerWrapper.h"
#include "game/services/PluginsInitialization.h"

using namespace engine;

namespace gametest {

GameTest::GameTest() {
    Prefs::Open(prefs_.path());
    // Statics survive from one test to the next within a process, so they are set back before the
    // engine exists.
    game::PluginsInitialization::isPluginInitialized = false;
    game::PluginsInitialization::isRewarded = false;
    game::PluginsInitialization::isConsent = false;
    game::RewardedVideoHandler::instance = {};
    game::GameConstants::RateUs = {};
    game::GameConstants::MoreAppsLink = {};
    listener_ = EventLog::AddListener([this](std::string_view line) { lines_.emplace_back(line); });
    engine_ = std::make_unique<Engine>();
    engine_->SetSceneSource(std::make_unique<ContentLibrary>(test::Fixture("spine")));
}

GameTest::~GameTest() {
    // Goes first, so that lines logged while objects are torn down still reach the listener.
    engine_.reset();
    EventLog::RemoveListener(listener_);
    // Reset after the engine: a closed store would reopen in the user's folder.
    Prefs::Close();
    game::GameConstants::RateUs = {};
    game::GameConstants::MoreAppsLink = {};
}

// A failed assertion ends only this function; the test that called it goes on, marked as failed.
void GameTest::Load(int buildIndex) { ASSERT_TRUE(engine_->LoadSceneNow(buildIndex)); }

// Makes the controller that the menus would hand over. It must exist before the gameplay scene
// loads, because the first controller survives and later copies destroy themselves.
game::SceneController& GameTest::CarryFromMenus(int level, int mode) {
    GameObject* o = GameObject::Create("Carried SceneController");
    auto* sc = o->AddComponent<game::SceneController>();
    sc->currentLevel = level;
    sc->modeNumber = mode;
    return *sc;
}

void GameTest::StartGameplay() {
    Load(kGameplayScene);
    RunFrames(1);
}

void GameTest::StartGameplay(int level, int mode) {
    CarryFromMenus(level, mode);
    StartGameplay();
}

// For "A/B/C" the root is A and the rest "B/C"; without a slash the rest is empty and the root
// itself is the answer. A root of the right name that lacks the child is passed over, so a
// namesake further on can still match.
GameObject* FindInScenes(Engine& engine, std::string_view path) {
    std::string_view first = path.substr(0, path.find('/'));
    std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view();
    for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
        for (GameObject* root : scene->GetRootGameObjects())
            if (root->name() == first && !root->IsDestroyed()) {
                if (rest.empty()) return root;
                if (Transform* t = root->transform().Find(rest)) return &t->gameObject();
            }
    return nullptr;
}

GameObject* GameTest::Find(std::string_view path) const { return FindInScenes(*engine_, path); }

bool GameTest::Active(std::string_view path) const {
    GameObject* o = Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o && o->activeInHierarchy();
}

game::GameController& GameTest::gameController() const {
    game::GameController* gc = game::GameController::instance;
    EXPECT_NE(gc, nullptr);
    return *gc;
}

game::LevelsController& GameTest::levels() const { return *gameController().m_levelController; }
game::LevelsUIManager& GameTest::ui() const { return *game::LevelsUIManager::instance; }
game::Timer& GameTest::timer() const { return *ui()._timer; }

void GameTest::RemoveAds() {
    if (game::AdsManagerWrapper* ads = game::AdsManagerWrapper::Instance)
        engine_->DestroyImmediate(&ads->gameObject());
}

int GameTest::CountLines(std::string_view line) const {
    int n = 0;
    for (const auto& l : lines_)
        n += l == line;
    return n;
}

} // namespace gametest
