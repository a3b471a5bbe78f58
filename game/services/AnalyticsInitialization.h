#pragma once

#include "engine/core/Component.h"

#include <memory>
#include <string_view>

namespace kits {
class Analytics;
}

namespace game {

// Starts the analytics and remote-values service: a dependency check (is the service configured
// for this build), then collection, which only records once the player has consented. One per
// game; it survives scene loads, and a later copy removes itself and does nothing else.
class AnalyticsInitialization : public engine::Behaviour {
    CONVOY_COMPONENT(AnalyticsInitialization, engine::Behaviour)
public:
    static inline engine::Ref<AnalyticsInitialization> instance;
    // The service is usable; guards LogEvent.
    static inline bool analyticsInitialized = false;
    // 0 available; 7 unavailable (no service configured for this build).
    int dependencyStatus = 7;

    AnalyticsInitialization();
    ~AnalyticsInitialization() override;

    // Records an event once the service is up (and the player has consented).
    static void LogEvent(std::string_view info);
    // The player accepted the consent screen: collection may start.
    static void ConsentGiven();
    // The live service, or null before the check passes.
    static kits::Analytics* Service();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<AnalyticsInitialization>& t);

private:
    engine::Sequence CheckDependencies();
    void InitializeAnalytics();

    std::unique_ptr<kits::Analytics> service_;
};

} // namespace game
