#pragma once

#include "engine/ui/Graphic.h"

#include <vector>

namespace engine {
template <class S>
class RecordBuilder;
}

namespace kits::minimap {

// Ground shapes drawn on the map: the unit footprint (a unit box or quad, scaled, turned and placed
// by its transform) of each child of `root`, seen from above. The roads of the town, its parking lot.
struct MiniMapArea {
    engine::Ref<engine::Transform> root;
    engine::Color color{0.35f, 0.37f, 0.40f, 1.0f};

    static void Reflect(engine::RecordBuilder<MiniMapArea>& r);
};

// A top-down map, north up, centred on the followed target, filling its UI element: the graphic's
// colour as the ground, the areas, the items (MiniMapItem) within range, and an arrow for the
// target's heading at the centre. A route, when set, is a line from the target through its points in
// order (those whose object is active), drawn under the items: the way to the next checkpoints. Its parent object is usually the panel (frame, mask) that the
// game shows and hides.
class MiniMap : public engine::Graphic {
    CONVOY_COMPONENT(MiniMap, engine::Graphic)
public:
    engine::Ref<engine::Transform> target;
    // Metres from the centre to the nearer edge of the map.
    float viewRadius = 90.0f;
    std::vector<MiniMapArea> areas;
    bool showTarget = true;
    engine::Color targetColor{0.2f, 0.75f, 1.0f, 1.0f};
    float targetSize = 26.0f; // canvas units
    std::vector<engine::Ref<engine::Transform>> route;
    engine::Color routeColor{1.0f, 0.85f, 0.2f, 0.85f};
    float routeWidth = 5.0f; // canvas units

    MiniMap();

    void SetTarget(engine::GameObject* followed);
    void SetRoute(std::vector<engine::Ref<engine::Transform>> points) { route = std::move(points); }
    engine::GameObject* followed() const;
    // Reads the areas' footprints again (they are read once, on first draw: the ground does not move).
    void Refresh() { footprintsRead_ = false; }

    // A world position on the map: local units of a map drawn in `local` (y up).
    engine::Vector2 WorldToMap(engine::Vector3 world, engine::Rect local) const;
    // World footprints (x east, y north) of every area, as last read.
    struct Footprint {
        engine::Rect ground; // metres: x, z
        engine::Color color;
    };
    const std::vector<Footprint>& footprints() const;

    void Populate(const engine::GraphicDraw& draw, engine::UIFrame& frame) const override;

    static void Reflect(engine::TypeBuilder<MiniMap>& t);

private:
    void ReadFootprints() const;
    float MetresToLocal(engine::Rect local) const;

    mutable std::vector<Footprint> footprints_;
    mutable bool footprintsRead_ = false;
};

} // namespace kits::minimap
