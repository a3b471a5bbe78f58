/*
 * Draws a rectangle of plain colour or sprite as one or more quads. Populate first fits the
 * rectangle to the sprite's aspect, then picks a path by type: one whole quad, a nine-part grid, a
 * bar cut from one edge, or a pie built from merged cells. All but the nine-part path go through
 * EmitPart, which cuts the texture area in the same proportions as the rectangle, so a partly
 * filled picture is cropped and not squeezed.
 */
#include "engine/ui/Image.h"

#include "engine/render/Texture.h"
#include "engine/serialize/Fields.h"

#include <algorithm>
#include <cmath>

namespace engine {

CONVOY_REGISTER(Image)

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite);
    t.Field("type", &Image::type);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillAmount", &Image::fillAmount);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillClockwise", &Image::fillClockwise);
    t.Field("preserveAspect", &Image::preserveAspect);
    t.Field("sliceBorder", &Image::sliceBorder);
    t.Field("sliceScale", &Image::sliceScale);
    t.Operation("SetFillAmount", &Image::SetFillAmount);
}

// Not-a-number is tested first because comparisons with it are false, so a clamp alone may not
// catch it.
float Image::EffectiveFill() const { return std::isnan(fillAmount) ? 0.0f : Mathf::Clamp01(fillAmount); }

Rect Image::DrawnRect(Rect local) const {
    if (!preserveAspect || !sprite) return local;
    Vector2 px = sprite->pixelSize();
    if (px.x <= 0 || px.y <= 0 || local.width <= 0 || local.height <= 0) return local;
    float spriteAspect = px.x / px.y;
    float rectAspect = local.width / local.height;
    // The longer side decides which way to shrink: a 200 by 100 sprite in a 100 by 100 rectangle
    // has aspect 2 against 1, so the height becomes 50 and the picture moves up 25 to stay
    // centred.
    if (spriteAspect > rectAspect) {
        float h = local.width / spriteAspect;
        return {local.x, local.y + (local.height - h) * 0.5f, local.width, h};
    }
    float w = local.height * spriteAspect;
    return {local.x + (local.width - w) * 0.5f, local.y, w, local.height};
}

void Image::EmitPart(const GraphicDraw& draw, UIFrame& frame, Rect whole, Rect part) const {
    Rect uv{0, 0, 1, 1};
    std::shared_ptr<const Texture> texture;
    if (sprite && sprite->texture) {
        texture = sprite->texture;
        const Rect& s = sprite->uv;
        // Fractions of the whole rectangle; v runs down the texture while local y runs up.
        float fx0 = (part.x - whole.x) / whole.width, fx1 = (part.xMax() - whole.x) / whole.width;
        float fy0 = (part.y - whole.y) / whole.height, fy1 = (part.yMax() - whole.y) / whole.height;
        // The result stays inside the sprite's own area of the texture. For the upper half of the
        // rectangle fy0 is 0.5 and fy1 is 1, so v starts at s.y and covers half of s.height. The
        // divisions rely on Populate having rejected an empty whole.
        uv = {s.x + s.width * fx0, s.y + s.height * (1.0f - fy1), s.width * (fx1 - fx0),
              s.height * (fy1 - fy0)};
    }
    frame.Emit(draw, part, uv, draw.color, std::move(texture));
}

void Image::Populate(const GraphicDraw& draw, UIFrame& frame) const {
    Rect whole = DrawnRect(draw.local);
    if (whole.width <= 0 || whole.height <= 0) return;
    if (type == Type::Sliced && sprite && sprite->texture && sliceBorder > 0) {
        EmitSliced(draw, frame, whole);
        return;
    }
    // A sliced image with no texture or no border also lands here and is stretched as one quad.
    if (type != Type::Filled) {
        EmitPart(draw, frame, whole, whole);
        return;
    }
    float fill = EffectiveFill();
    if (fill <= 0.0f) return;
    switch (fillMethod) {
    case FillMethod::Horizontal: {
        float w = whole.width * fill;
        // Any origin other than 1 grows from the left, so a value left over from a radial fill
        // still draws.
        float x = fillOrigin == 1 ? whole.xMax() - w : whole.x;
        EmitPart(draw, frame, whole, {x, whole.y, w, whole.height});
        break;
    }
    case FillMethod::Vertical: {
        float h = whole.height * fill;
        float y = fillOrigin == 1 ? whole.yMax() - h : whole.y;
        EmitPart(draw, frame, whole, {whole.x, y, whole.width, h});
        break;
    }
    case FillMethod::Radial360:
        // A full turn must not reach EmitRadial: its end angle coincides with its start, so the
        // limit could come out near 0 and leave the pie empty.
        if (fill >= 1.0f)
            EmitPart(draw, frame, whole, whole);
        else
            EmitRadial(draw, frame, whole, fill);
        break;
    }
}

// Three columns by three rows: corners kept, edges stretched one way, the middle both ways.
void Image::EmitSliced(const GraphicDraw& draw, UIFrame& frame, Rect whole) const {
    const Vector2 px = sprite->pixelSize();
    const Rect& s = sprite->uv;
    float b = sliceBorder * std::max(sliceScale, 0.0f);
    // Opposite borders may meet but not cross: a border of 20 in a rectangle 30 high becomes 15.
    // The middle row then has no height and the loop skips it.
    b = std::min({b, whole.width * 0.5f, whole.height * 0.5f});
    // The texture border ignores sliceScale and the shrinking above, so a corner shows its whole
    // picture at whatever size it is drawn. A border of 10 on a sprite 40 pixels wide takes a
    // quarter of s.width.
    const float bu = std::min(sliceBorder / std::max(px.x, 1.0f), 0.5f) * s.width;
    const float bv = std::min(sliceBorder / std::max(px.y, 1.0f), 0.5f) * s.height;
    const float xs[4] = {whole.x, whole.x + b, whole.xMax() - b, whole.xMax()};
    const float ys[4] = {whole.y, whole.y + b, whole.yMax() - b, whole.yMax()};
    const float us[4] = {s.x, s.x + bu, s.x + s.width - bu, s.x + s.width};
    // Texture rows run top first; local y runs up, so the bottom row samples the texture's end.
    const float vs[4] = {s.y + s.height, s.y + s.height - bv, s.y + bv, s.y};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            Rect part{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
            if (part.width <= 0 || part.height <= 0) continue;
            Rect uv{us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]};
            frame.Emit(draw, part, uv, draw.color, sprite->texture);
        }
}

namespace {

// A stand-in for the angle of (u, v) in [0, 4): it grows with the angle, without trigonometry.
float DiamondAngle(float u, float v) {
    // Each quadrant adds one: (1, 0) gives 0, (0, 1) gives 1, (-1, 0) gives 2 and (0, -1) gives 3.
    // Only the order of the values matters, so both sides of a comparison must come from this
    // function.
    if (v >= 0) return u >= 0 ? v / (u + v) : 1 - u / (-u + v);
    return u < 0 ? 2 - v / (-u - v) : 3 + u / (u - v);
}

} // namespace

// Quads cannot draw a wedge, so the pie is a grid of cells whose centres lie inside the swept angle,
// with each row's runs of cells merged into one quad.
void Image::EmitRadial(const GraphicDraw& draw, UIFrame& frame, Rect whole, float fill) const {
    Rect screen = draw.ToScreen(whole);
    // About one cell per four pixels of the longer side, so 100 pixels give 25 cells. The upper
    // bound of 48 must match the size of the row array below.
    int cells = std::clamp(static_cast<int>(std::max(screen.width, screen.height) / 4.0f), 8, 48);
    float cw = whole.width / static_cast<float>(cells), ch = whole.height / static_cast<float>(cells);
    // The sweep's frame: u along the start direction, v a quarter turn further in the fill direction.
    static constexpr float kStart[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    // The remainder of a negative number is negative in C++, so 4 is added before the second one:
    // -1 becomes 3.
    int origin = ((fillOrigin % 4) + 4) % 4;
    float su = kStart[origin][0], sv = kStart[origin][1];
    // Starting at the top, (0, 1), a clockwise fill gets (1, 0) as its second axis and so heads
    // right; the other direction gets (-1, 0).
    float pu = fillClockwise ? sv : -sv, pv = fillClockwise ? -su : su;
    float sweep = fill * 2.0f * Mathf::PI;
    float limit = DiamondAngle(std::cos(sweep), std::sin(sweep));
    auto inside = [&](int col, int row) {
        // Cell centres are scaled to -1..1 on both axes whatever the rectangle's proportions, so a
        // quarter fill from an edge's middle ends at the next edge's middle even in a wide image.
        float x = (static_cast<float>(col) + 0.5f) / static_cast<float>(cells) * 2.0f - 1.0f;
        float y = (static_cast<float>(row) + 0.5f) / static_cast<float>(cells) * 2.0f - 1.0f;
        return DiamondAngle(x * su + y * sv, x * pu + y * pv) < limit;
    };
    bool row[48];
    for (int r = 0; r < cells; ++r) {
        for (int c = 0; c < cells; ++c)
            row[c] = inside(c, r);
        int col = 0;
        while (col < cells) {
            while (col < cells && !row[col])
                ++col;
            int first = col;
            while (col < cells && row[col])
                ++col;
            if (col > first)
                EmitPart(draw, frame, whole,
                         {whole.x + cw * static_cast<float>(first), whole.y + ch * static_cast<float>(r),
                          cw * static_cast<float>(col - first), ch});
        }
    }
}

} // namespace engine
