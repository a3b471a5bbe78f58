#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kits::minimap {

// A marker on the minimap for its object: a vehicle, a robber, a task's destination. Only items
// whose object is active show; a hidden item stays registered but is not drawn.
class MiniMapItem : public engine::Behaviour {
    CONVOY_COMPONENT(MiniMapItem, engine::Behaviour)
public:
    enum class Shape { Dot = 0, Square = 1, Arrow = 2 };

    engine::Color color{0.9f, 0.2f, 0.2f, 1.0f};
    float size = 14.0f; // canvas units
    Shape shape = Shape::Dot;
    // Out of the map's range it sits at the map's edge in its direction instead of vanishing (a
    // destination the player must find).
    bool keepInView = false;
    bool hidden = false;

    void HideItem() { hidden = true; }
    void ShowItem() { hidden = false; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<MiniMapItem>& t);
};

} // namespace kits::minimap
