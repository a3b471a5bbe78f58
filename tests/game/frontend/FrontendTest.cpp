/*
 * Builds the world a front-end test runs in and offers path-based helpers to act on it and read
 * it. The constructor opens a private preference store and resets the statics before it creates
 * the engine, and the destructor takes the engine down before it closes the store. Press and
 * Active go through Find and report a wrong path as a test failure, while event log lines pile up
 * in lines_ for HasLine and HasLineStarting.
 */
#include "FrontendTest.h"

#include "../GameTest.h"

#include "engine/core/EventLog.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Draw2D.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/GameConstants.h"
#include "game/core/RewardedVideoHandler.h"
#include "game/services/AnalyticsInitialization.h"
#include "game/services/PluginsInitialization.h"
#include "game/services/RemoteValues.h"
#include "game/services/ServicesConfig.h"

using namespace engine;

namespace frontendtest {

std::filesystem::path Content() { return test::SourceDir() / "content"; }

FrontendTest::FrontendTest() {
    Prefs::Open(prefs_.path());
    // These statics outlive a test, so values left by an earlier one in the same process would
    // leak into this one.
    game::PluginsInitialization::isPluginInitialized = false;
    game::PluginsInitialization::isRewarded = false;
    game::PluginsInitialization::isConsent = false;
    game::RewardedVideoHandler::instance = {};
    game::GameConstants::RateUs = {};
    game::GameConstants::MoreAppsLink = {};
    game::ServicesConfig::Set(std::nullopt);
    game::AnalyticsInitialization::analyticsInitialized = false;
    game::RemoteValues::CanShowMainMenuAd = false;
    game::RemoteValues::CanShowLevelSelectionAd = false;
    game::RemoteValues::CanShowVehicleSelectionAd = false;
    // Registered before the engine exists, so its first lines are kept too. Each line is copied,
    // as the view need not outlive the call.
    listener_ = EventLog::AddListener([this](std::string_view line) { lines_.emplace_back(line); });
    Draw2D::SetScreenSize({1280, 720});
    engine_ = std::make_unique<Engine>();
    engine_->SetSceneSource(std::make_unique<ContentLibrary>(Content()));
}

FrontendTest::~FrontendTest() {
    // The listener is still registered here, so lines logged during shutdown reach a live lines_.
    engine_.reset();
    EventLog::RemoveListener(listener_);
    // After the engine: a closed store would reopen in the user's folder.
    Prefs::Close();
}

void FrontendTest::Load(int buildIndex) {
    ASSERT_TRUE(engine_->LoadSceneNow(buildIndex));
    Frames(1);
}

GameObject* FrontendTest::Find(std::string_view path) const { return gametest::FindInScenes(*engine_, path); }

bool FrontendTest::Active(std::string_view path) const {
    GameObject* o = Find(path);
    // A missing object fails the test here, so EXPECT_FALSE(Active(path)) can't pass on a misspelt
    // path.
    EXPECT_NE(o, nullptr) << path;
    return o && o->activeInHierarchy();
}

void FrontendTest::Press(std::string_view path) {
    GameObject* o = Find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path << " is hidden";
    auto* b = o->GetComponent<Button>();
    ASSERT_NE(b, nullptr) << path;
    // Calls the button component directly, without a pointer position, so a press doesn't show
    // that nothing covers the button.
    b->Press();
    Frames(1);
}

std::string FrontendTest::TextOf(std::string_view path) const {
    GameObject* o = Find(path);
    // `true` includes inactive children, so the label of a hidden panel can be read.
    Text* t = o ? o->GetComponentInChildren<Text>(true) : nullptr;
    EXPECT_NE(t, nullptr) << path;
    return t ? t->text : std::string();
}

bool FrontendTest::HasLine(std::string_view line) const {
    for (const auto& l : lines_)
        if (l == line) return true;
    return false;
}

bool FrontendTest::HasLineStarting(std::string_view start) const {
    // substr stops at the end of a shorter line, which then simply compares unequal.
    for (const auto& l : lines_)
        if (std::string_view(l).substr(0, start.size()) == start) return true;
    return false;
}

} // namespace frontendtest
