/*
 * Turns a graphic's local rectangles into coloured quads in window pixels and gathers them for the
 * frame. Populate implementations call Emit, which converts through the draw's ToScreen and
 * appends to the frame's quad list, so quads stay in call order. Touch collects fonts beside them,
 * one entry per font.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cassert>

namespace engine {

CONVOY_REGISTER(Graphic)

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
}

void Graphic::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

RectTransform& Graphic::rectTransform() const {
    RectTransform* r = GetComponent<RectTransform>();
    assert(r && "a graphic always has a RectTransform (added at creation)");
    return *r;
}

// Local y runs up and window y down, so the top edge comes from yMax: with origin.y 100, scale 2,
// y 0 and height 10 it lands at 80. The swaps keep the size positive when a scale is negative.
Rect GraphicDraw::ToScreen(Rect r) const {
    float x0 = origin.x + r.x * scale.x, x1 = origin.x + r.xMax() * scale.x;
    float y0 = origin.y - r.yMax() * scale.y, y1 = origin.y - r.y * scale.y;
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

void UIFrame::Emit(const GraphicDraw& draw, Rect localRect, Rect uv, Color c,
                   std::shared_ptr<const Texture> texture, bool alphaOnly) {
    if (localRect.width <= 0 || localRect.height <= 0 || c.a <= 0) return;
    Quad2D q;
    q.rect = draw.ToScreen(localRect);
    q.uv = uv;
    q.color = c;
    q.texture = std::move(texture);
    q.alphaOnly = alphaOnly;
    quads.push_back(std::move(q));
}

void UIFrame::Touch(Font* font) {
    if (std::find(fonts.begin(), fonts.end(), font) == fonts.end()) fonts.push_back(font);
}

} // namespace engine
