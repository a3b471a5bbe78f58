#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

#include <memory>

namespace engine {

// A rectangle of colour, or a sprite tinted by that colour. Filled images show only a part of
// themselves: a bar that grows from one edge, or a pie that sweeps round the centre. Sliced images
// keep the sprite's border (rounded corners, bevels) at its size and stretch only the middle, so one
// small picture dresses panels and buttons of any size.
class Image : public Graphic {
    CONVOY_COMPONENT(Image, Graphic)
public:
    enum class Type { Simple, Filled, Sliced };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::shared_ptr<Sprite> sprite; // none: plain colour
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // 0..1. Anything else is clamped when drawn; not-a-number draws as empty (a bar whose total was 0).
    float fillAmount = 1.0f;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Fit the sprite's proportions inside the rectangle instead of stretching it.
    bool preserveAspect = false;
    // Sliced: the sprite's border on every side, in its pixels, and the size one of them is drawn
    // at in the canvas. A rectangle smaller than two borders shrinks them to fit.
    float sliceBorder = 0.0f;
    float sliceScale = 1.0f;

    static void Reflect(TypeBuilder<Image>& t);

    void SetFillAmount(float amount) { fillAmount = amount; }
    // fillAmount as it is drawn.
    float EffectiveFill() const;
    // The part of the rectangle the picture covers once its aspect is kept.
    Rect DrawnRect(Rect local) const;

    void Populate(const GraphicDraw& draw, UIFrame& frame) const override;

private:
    void EmitPart(const GraphicDraw& draw, UIFrame& frame, Rect whole, Rect part) const;
    void EmitRadial(const GraphicDraw& draw, UIFrame& frame, Rect whole, float fill) const;
    void EmitSliced(const GraphicDraw& draw, UIFrame& frame, Rect whole) const;
};

} // namespace engine
