/*
 * Raises the shared ready flag for the ad plug-in and logs it, through a static function that
 * needs no component instance.
 */
#include "game/services/PluginsInitialization.h"

#include "engine/core/Log.h"
#include "engine/serialize/Fields.h"

namespace game {

CONVOY_REGISTER(PluginsInitialization)

void PluginsInitialization::Reflect(engine::TypeBuilder<PluginsInitialization>& t) {
    t.Operation("RegisterEvents", &PluginsInitialization::RegisterEvents);
}

void PluginsInitialization::onAdsInitialization() {
    isPluginInitialized = true;
    engine::Log::Info("Plugins Initialized Successfully.....!!!");
}

} // namespace game
