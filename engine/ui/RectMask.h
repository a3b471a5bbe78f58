#pragma once

#include "engine/core/Component.h"

namespace engine {

// Cuts what lies below it to its own rectangle, for drawing and for pointer hits (scroll viewports).
class RectMask final : public Behaviour {
    CONVOY_COMPONENT(RectMask, Behaviour)
public:
    static void Reflect(TypeBuilder<RectMask>&) {}
    void Awake() override;
};

} // namespace engine
