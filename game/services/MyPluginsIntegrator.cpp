/*
 * Copies the two links into static strings at start and publishes static functions that open them.
 * Menus can then call through GameConstants without finding this component.
 */
#include "game/services/MyPluginsIntegrator.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Fields.h"
#include "game/core/GameConstants.h"
#include "game/core/PrefKeys.h"

namespace game {

CONVOY_REGISTER(MyPluginsIntegrator)

void MyPluginsIntegrator::Reflect(engine::TypeBuilder<MyPluginsIntegrator>& t) {
    t.Field("rateUsLink", &MyPluginsIntegrator::rateUsLink);
    t.Field("moreAppsLink", &MyPluginsIntegrator::moreAppsLink);
}

void MyPluginsIntegrator::Start() {
    engine::Log::Info("MyPluginsIntegrator Start");
    // The links are copied before the functions are published, so a call through GameConstants
    // finds them filled in. If another copy of the component starts later, its links replace
    // these.
    rateUs_ = rateUsLink;
    moreApps_ = moreAppsLink;
    GameConstants::RateUs = &MyPluginsIntegrator::RateUs;
    GameConstants::MoreAppsLink = &MyPluginsIntegrator::MoreAppsLink;
}

void MyPluginsIntegrator::RateUs() {
    engine::Application::OpenURL(rateUs_);
    engine::Prefs::SetInt(PrefKeys::RateUs, 1);
}

void MyPluginsIntegrator::MoreAppsLink() { engine::Application::OpenURL(moreApps_); }

} // namespace game
