#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

#include <memory>
#include <string>

namespace engine {

class Font;

// A string drawn in the element's rectangle. Game code sets `text` (or calls SetText) at any time;
// the layout is redone when the text, the size or the rectangle changes.
class Text : public Graphic {
    CONVOY_COMPONENT(Text, Graphic)
public:
    std::string text;
    std::shared_ptr<Font> font; // none: the default font
    int fontSize = 14;          // canvas units per em
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;

    static void Reflect(TypeBuilder<Text>& t);

    void SetText(std::string value) { text = std::move(value); }
    // The font in use: this text's own, else the default one (null only when no font can be found).
    Font* ResolvedFont() const;
    // Laid out in the current rectangle.
    const TextLayout& Layout() const;
    float preferredWidth() const;
    float preferredHeight() const;

    void Populate(const GraphicDraw& draw, UIFrame& frame) const override;

private:
    const TextLayout& LayoutIn(Rect area) const;
    TextSettings Settings() const;

    struct Cache {
        std::string text;
        const Font* font = nullptr;
        TextSettings settings;
        Rect area;
        bool valid = false;
        TextLayout layout;
    };
    mutable Cache cache_;
};

} // namespace engine
