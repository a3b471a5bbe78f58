#pragma once

#include "engine/core/Component.h"

namespace engine {

// Where the mix is heard from, on a camera. Exactly one is used: the most recently enabled one
// that is still enabled (a warning says so when two are on at once).
class AudioListener : public Behaviour {
    CONVOY_COMPONENT(AudioListener, Behaviour)
public:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
