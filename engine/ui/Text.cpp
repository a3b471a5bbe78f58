/*
 * Lays a string out in its rectangle and emits one textured quad per visible glyph. Populate and
 * the measuring methods share LayoutIn, which keeps one cached layout and rebuilds it when an
 * input differs. Positions stay in canvas units, while glyph bitmaps are made at on-screen pixel
 * size.
 */
#include "engine/ui/Text.h"

#include "engine/serialize/Fields.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

CONVOY_REGISTER(Text)

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text);
    t.Field("font", &Text::font);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
    t.Field("horizontalOverflow", &Text::horizontalOverflow);
    t.Field("verticalOverflow", &Text::verticalOverflow);
    t.Field("lineSpacing", &Text::lineSpacing);
    t.Operation("SetText", &Text::SetText);
}

Font* Text::ResolvedFont() const {
    if (font) return font.get();
    return UISystem::Get().DefaultFont();
}

TextSettings Text::Settings() const {
    TextSettings s;
    s.fontSize = static_cast<float>(fontSize);
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.lineSpacing = lineSpacing;
    return s;
}

// The public fields can be changed directly without any notice, so each call compares them all
// with the cached copies. The returned reference points into the cache: a later call with other
// inputs overwrites what it refers to.
const TextLayout& Text::LayoutIn(Rect area) const {
    const Font* f = ResolvedFont();
    TextSettings s = Settings();
    Cache& c = cache_;
    bool same = c.valid && c.font == f && c.area == area && c.text == text &&
                c.settings.fontSize == s.fontSize && c.settings.alignment == s.alignment &&
                c.settings.horizontalOverflow == s.horizontalOverflow &&
                c.settings.verticalOverflow == s.verticalOverflow && c.settings.lineSpacing == s.lineSpacing;
    if (!same) {
        c.text = text;
        c.font = f;
        c.settings = s;
        c.area = area;
        c.valid = true;
        // Without a font the empty layout is cached too, under a null font, so a font that turns
        // up later triggers a rebuild.
        c.layout = f ? TextLayout::Build(*f, text, s, area) : TextLayout{};
    }
    return c.layout;
}

const TextLayout& Text::Layout() const { return LayoutIn(rectTransform().rect()); }
// The preferred size is measured before wrapping, so the current rectangle does not affect it.
float Text::preferredWidth() const { return Layout().preferredSize.x; }
float Text::preferredHeight() const { return Layout().preferredSize.y; }

void Text::Populate(const GraphicDraw& draw, UIFrame& frame) const {
    Font* f = ResolvedFont();
    if (!f || text.empty() || fontSize <= 0) return;
    const TextLayout& layout = LayoutIn(draw.local);
    if (layout.glyphs.empty()) return;
    // Rasterise at the size the text has on screen, so it stays sharp at every window size.
    float pixelsPerUnit = std::fabs(draw.scale.y);
    // Font size 14 at scale 2 gives 28-pixel glyphs, each bitmap pixel covering 0.5 units.
    int pixelSize = static_cast<int>(std::lround(static_cast<float>(fontSize) * pixelsPerUnit));
    pixelSize = std::clamp(pixelSize, 1, Font::kLargestPixelSize);
    // Computed after the clamp, so text beyond the largest bitmap size is stretched and still has
    // its proper size on screen.
    float unitsPerPixel = static_cast<float>(fontSize) / static_cast<float>(pixelSize);
    for (const TextLayout::Glyph& g : layout.glyphs) {
        // A space draws nothing; its advance is already in the next glyph's pen position.
        if (g.codepoint == ' ') continue;
        Font::GlyphImage image = f->Glyph(g.codepoint, pixelSize);
        if (!image.texture) continue;
        // The bitmap box runs y down from the baseline; local space runs y up.
        Rect box{g.pen.x + image.box.x * unitsPerPixel, g.pen.y - image.box.yMax() * unitsPerPixel,
                 image.box.width * unitsPerPixel, image.box.height * unitsPerPixel};
        frame.Emit(draw, box, image.uv, draw.color, image.texture, true);
    }
    frame.Touch(f);
}

} // namespace engine
