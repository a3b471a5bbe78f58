#pragma once

#include "engine/core/Component.h"

namespace game {

// Flags shared by the reward and consent code. The component itself does nothing; its state is
// static and lives for the whole run.
class PluginsInitialization : public engine::Behaviour {
    CONVOY_COMPONENT(PluginsInitialization, engine::Behaviour)
public:
    // The ad plug-in has initialised; the health and cash offers only ask for a video once it has.
    static inline bool isPluginInitialized = false;
    // One-shot guard: a reward has been granted for the current video request.
    static inline bool isRewarded = false;
    // The player accepted the consent screen.
    static inline bool isConsent = false;

    // Called when the ads have initialised.
    static void onAdsInitialization();
    void RegisterEvents() {}

    static void Reflect(engine::TypeBuilder<PluginsInitialization>& t);
};

} // namespace game
