#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Draw2D.h"

#include <memory>
#include <vector>

namespace engine {

class Font;
class RectTransform;
class Texture;

// Where one graphic lands on the screen this frame and what it may emit.
struct GraphicDraw {
    Rect local;     // the element's rectangle in its local units (relative to its pivot, y up)
    Vector2 origin; // window pixel of local (0, 0)
    Vector2 scale;  // window pixels per local unit, on each axis
    Color color;    // the graphic's colour with its tint and the groups' alpha applied

    // The local rectangle in window pixels (origin top left).
    Rect ToScreen(Rect localRect) const;
};

// What graphics emit in one frame: quads, and the fonts whose atlases got new glyphs.
struct UIFrame {
    std::vector<Quad2D> quads;
    std::vector<Font*> fonts;

    // `uv` follows the texture's rows, top row first; the local rectangle is y up.
    void Emit(const GraphicDraw& draw, Rect localRect, Rect uv, Color color,
              std::shared_ptr<const Texture> texture, bool alphaOnly = false);
    void Touch(Font* font);
};

// Something an element draws: a coloured image or a text. It takes pointer hits over its rectangle
// unless raycastTarget is off.
class Graphic : public Behaviour {
    CONVOY_COMPONENT(Graphic, Behaviour)
public:
    Color color = Color::White();
    bool raycastTarget = true;

    static void Reflect(TypeBuilder<Graphic>& t);

    RectTransform& rectTransform() const;
    // Set by the selectable that uses this graphic for its state colours; multiplies `color`.
    Color tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }
    // Alpha on top of everything else: a toggle's check mark shows and hides with it.
    float visibility() const { return visibility_; }
    void SetVisibility(float alpha) { visibility_ = alpha; }

    // Emits this frame's quads.
    virtual void Populate(const GraphicDraw& draw, UIFrame& frame) const = 0;

    void Awake() override;

private:
    Color tint_ = Color::White();
    float visibility_ = 1.0f;
};

} // namespace engine
