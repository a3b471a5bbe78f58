#pragma once

#include "engine/ui/Graphic.h"
#include "kits/indicator/IndicatorStyle.h"
#include "kits/indicator/PointerPlacement.h"

#include <vector>

namespace engine {
class Camera;
}

namespace kits::indicator {

// Pointers toward registered targets: an arrow at the edge of the screen while a target is out of
// view (also behind the camera), a marker over it while it is in view. It is a UI graphic: put it on
// an element that covers the area the pointers may use (usually the whole canvas) early in the HUD,
// so the controls draw over it. It takes no touches.
class OffScreenIndicator : public engine::Graphic {
    CONVOY_COMPONENT(OffScreenIndicator, engine::Graphic)
public:
    // The styles a target can be registered with, by number.
    std::vector<IndicatorStyle> indicators;
    // The camera the targets are seen through; none: the main camera of the moment.
    engine::Ref<engine::Camera> targetCamera;
    // Canvas units kept clear at the edges.
    float edgeMargin = 48.0f;

    OffScreenIndicator();

    // Registers a target, or changes the style of one already registered. A style number outside
    // the styles is clamped to them.
    void AddIndicator(engine::Transform* target, int indicatorId);
    void RemoveIndicator(engine::Transform* target);
    bool HasIndicator(const engine::Transform* target) const;
    int StyleOf(const engine::Transform* target) const; // -1 when not registered
    int StyleCount() const;
    // Registered targets whose object still exists.
    int TargetCount() const;

    // One frame's pointer for a target, in window pixels with the origin at the bottom left.
    struct Pointer {
        engine::Transform* target = nullptr;
        int style = 0;
        PointerPlacement placement;
    };
    // The pointers as they would be drawn now into `area` (window pixels, origin at the bottom left;
    // `scale` window pixels per canvas unit). Targets inactive in the scene get none.
    std::vector<Pointer> Pointers(engine::Rect area, float scale) const;

    void Populate(const engine::GraphicDraw& draw, engine::UIFrame& frame) const override;

    static void Reflect(engine::TypeBuilder<OffScreenIndicator>& t);

private:
    const IndicatorStyle& Style(int index) const;
    int Clamp(int indicatorId) const;

    struct Entry {
        engine::Ref<engine::Transform> target;
        int style = 0;
    };
    // Entries whose target has gone read as none and are skipped; they are dropped on the next change.
    std::vector<Entry> entries_;
};

} // namespace kits::indicator
