#pragma once

#include "engine/core/Component.h"

#include <string>

namespace game {

// The start-up scene's consent root; its first child is the consent panel. On the first start the
// panel waits for the player; once consent is stored the ads start and the main menu follows after
// a short pause in which an app-open ad may show.
class UserConsent : public engine::Behaviour {
    CONVOY_COMPONENT(UserConsent, engine::Behaviour)
public:
    // The privacy policy the panel links to; set per build.
    std::string privacyPolicyUrl;

    // The accept button.
    void Ok();
    void PrivacyPolicy();
    void loadingScene();

    void Start() override;

    static void Reflect(engine::TypeBuilder<UserConsent>& t);

private:
    engine::GameObject* Panel() const;
    void InitialiseAds();
    // Waits 5 s, shows the app-open ad, waits 3 s and opens the main menu.
    engine::Sequence MainMenuSequence();
};

} // namespace game
