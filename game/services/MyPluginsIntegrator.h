#pragma once

#include "engine/core/Component.h"

#include <string>

namespace game {

// Publishes the two store-page actions the menus call through GameConstants. The links are set per
// build on the component and open only through the platform's checked link opener.
class MyPluginsIntegrator : public engine::Behaviour {
    CONVOY_COMPONENT(MyPluginsIntegrator, engine::Behaviour)
public:
    std::string rateUsLink = "market://details?id=com.cashconvoy.game";
    std::string moreAppsLink = "market://search?q=pub:Cash+Convoy+Games";

    // Opens this game's store page and remembers that the player went there.
    static void RateUs();
    static void MoreAppsLink();

    void Start() override;

    static void Reflect(engine::TypeBuilder<MyPluginsIntegrator>& t);

private:
    static inline std::string rateUs_;
    static inline std::string moreApps_;
};

} // namespace game
