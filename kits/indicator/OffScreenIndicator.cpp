/*
 * Draws pointers toward registered targets as flat shapes built from rectangles. AddIndicator and
 * RemoveIndicator maintain entries_, which pairs a target with a style number. When the graphic is
 * drawn, Populate turns its rectangle into window pixels and hands it to Pointers, which projects
 * the targets through the camera and lets PointerPlacement choose spot and direction. Populate
 * then converts the spots back to local units and fills the shapes there.
 */
#include "kits/indicator/OffScreenIndicator.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/serialize/Fields.h"
#include "kits/shapes/Shapes.h"

#include <algorithm>

namespace kits::indicator {

using engine::Rect;
using engine::Vector2;

CONVOY_REGISTER(OffScreenIndicator)

void IndicatorStyle::Reflect(engine::RecordBuilder<IndicatorStyle>& r) {
    r.Field("color", &IndicatorStyle::color);
    r.Field("arrowLength", &IndicatorStyle::arrowLength);
    r.Field("arrowWidth", &IndicatorStyle::arrowWidth);
    r.Field("dotRadius", &IndicatorStyle::dotRadius);
    r.Field("showOnScreen", &IndicatorStyle::showOnScreen);
    r.Field("onScreenSize", &IndicatorStyle::onScreenSize);
    r.Field("worldOffset", &IndicatorStyle::worldOffset);
}

void OffScreenIndicator::Reflect(engine::TypeBuilder<OffScreenIndicator>& t) {
    t.Field("indicators", &OffScreenIndicator::indicators);
    t.Field("targetCamera", &OffScreenIndicator::targetCamera);
    t.Field("edgeMargin", &OffScreenIndicator::edgeMargin);
    t.Operation("RemoveIndicator", &OffScreenIndicator::RemoveIndicator);
}

OffScreenIndicator::OffScreenIndicator() {
    // A full-screen overlay must not swallow the touches meant for the controls under it.
    raycastTarget = false;
}

int OffScreenIndicator::StyleCount() const { return static_cast<int>(indicators.size()); }

// With three styles, 7 becomes 2 and -1 becomes 0. With no styles the result is 0, which Style
// answers with the default look.
int OffScreenIndicator::Clamp(int indicatorId) const {
    return std::clamp(indicatorId, 0, std::max(0, StyleCount() - 1));
}

const IndicatorStyle& OffScreenIndicator::Style(int index) const {
    // Without authored styles every target gets the default look.
    static const IndicatorStyle fallback;
    // The range is checked again here because the style list may have shrunk since the number was
    // clamped at registration.
    return index >= 0 && index < StyleCount() ? indicators[static_cast<size_t>(index)] : fallback;
}

void OffScreenIndicator::AddIndicator(engine::Transform* target, int indicatorId) {
    if (!target) return;
    std::erase_if(entries_, [](const Entry& e) { return !e.target; });
    for (Entry& e : entries_)
        if (e.target.get() == target) {
            // Changing the entry in place keeps one entry per target, so a target never gets two
            // pointers.
            e.style = Clamp(indicatorId);
            return;
        }
    entries_.push_back({target, Clamp(indicatorId)});
}

void OffScreenIndicator::RemoveIndicator(engine::Transform* target) {
    std::erase_if(entries_, [target](const Entry& e) { return !e.target || e.target.get() == target; });
}

bool OffScreenIndicator::HasIndicator(const engine::Transform* target) const { return StyleOf(target) >= 0; }

int OffScreenIndicator::StyleOf(const engine::Transform* target) const {
    // An entry whose target has gone also reads as null, so without this check a null argument
    // could match it.
    if (!target) return -1;
    for (const Entry& e : entries_)
        if (e.target.get() == target) return e.style;
    return -1;
}

int OffScreenIndicator::TargetCount() const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return bool(e.target); }));
}

std::vector<OffScreenIndicator::Pointer> OffScreenIndicator::Pointers(Rect area, float scale) const {
    std::vector<Pointer> out;
    engine::Camera* cam = targetCamera ? targetCamera.get() : engine::Camera::main();
    if (!cam) return out;
    for (const Entry& e : entries_) {
        engine::Transform* t = e.target;
        // The entry stays registered, so the pointer returns once the object is active again.
        if (!t || !t->gameObject().activeInHierarchy()) continue;
        const IndicatorStyle& style = Style(e.style);
        engine::Vector3 screen = cam->WorldToScreenPoint(t->position() + style.worldOffset);
        out.push_back({t, e.style, PointerPlacement::For(screen, area, edgeMargin * scale)});
    }
    return out;
}

void OffScreenIndicator::Populate(const engine::GraphicDraw& draw, engine::UIFrame& frame) const {
    // Both scales are divisors below.
    if (draw.scale.x <= 0 || draw.scale.y <= 0) return;
    const float screenHeight = engine::Draw2D::ScreenSize().y;
    // Our rectangle in window pixels with the origin at the bottom left, as the camera counts.
    Rect top = draw.ToScreen(draw.local);
    // The camera counts y upwards, so the lower edge becomes the start: on a 1080-pixel window, a
    // top of 100 and a height of 200 give y = 780.
    Rect area(top.x, screenHeight - top.yMax(), top.width, top.height);
    const float scale = 0.5f * (draw.scale.x + draw.scale.y);
    // Two window pixels expressed in local units, so strips look equally fine at any canvas scale.
    const float strip = 2.0f / draw.scale.y;
    for (const Pointer& p : Pointers(area, scale)) {
        const IndicatorStyle& style = Style(p.style);
        engine::Color color = style.color * draw.color;
        auto emit = [&](Rect r) { frame.Emit(draw, r, {0, 0, 1, 1}, color, nullptr); };
        // Window pixels to our local units (y up, origin at our pivot).
        Vector2 at{(p.placement.position.x - draw.origin.x) / draw.scale.x,
                   (draw.origin.y - (screenHeight - p.placement.position.y)) / draw.scale.y};
        Vector2 dir = p.placement.direction;
        if (p.placement.onScreen) {
            if (!style.showOnScreen) continue;
            const float size = style.onScreenSize;
            // The tip stops 0.3 of the size above the target and the base lies a full size higher:
            // 6.6 and 28.6 units at size 22.
            shapes::FillArrow(at + Vector2(0, size * 0.3f), {0, -1}, size, size, strip, emit);
            continue;
        }
        if (style.dotRadius > 0) shapes::FillDisc(at, style.dotRadius, strip, emit);
        // The arrow's base starts inside the dot so that no gap shows between them. With the
        // default style the tip ends 11 * 0.6 + 34 = 40.6 units from the spot, less than the
        // default 48-unit margin.
        const Vector2 base = at + dir * (style.dotRadius * 0.6f);
        shapes::FillArrow(base + dir * style.arrowLength, dir, style.arrowLength, style.arrowWidth, strip,
                          emit);
    }
}

} // namespace kits::indicator
