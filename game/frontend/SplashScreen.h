#pragma once

#include "engine/core/Component.h"

namespace game {

// A splash screen; its first child is a loading indicator. Once told to, it shows the indicator
// and moves on to the next scene in build order after 5 s.
class SplashScreen : public engine::Behaviour {
    CONVOY_COMPONENT(SplashScreen, engine::Behaviour)
public:
    // Bound in the scene.
    void EnableLoading();

    static void Reflect(engine::TypeBuilder<SplashScreen>& t);

private:
    engine::Sequence LoadNextScene();
};

} // namespace game
