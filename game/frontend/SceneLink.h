#pragma once

#include "engine/core/Component.h"

namespace game {

// A button's way to a scene that is not the next or previous one: free mode's weapon panel sits in
// the mode selection and starts play from there, with no level to choose in between.
class SceneLink : public engine::Behaviour {
    CONVOY_COMPONENT(SceneLink, engine::Behaviour)
public:
    // The build index to open; below 0 means the loading scene, whatever its index.
    int buildIndex = -1;

    void Open();

    static void Reflect(engine::TypeBuilder<SceneLink>& t);
};

} // namespace game
