#pragma once

#include "engine/core/Component.h"

namespace game {

// Keeps its banner-sized placeholder object alive across scene loads.
class BannerDummyBar : public engine::Behaviour {
    CONVOY_COMPONENT(BannerDummyBar, engine::Behaviour)
public:
    void Start() override;
    static void Reflect(engine::TypeBuilder<BannerDummyBar>&) {}
};

} // namespace game
