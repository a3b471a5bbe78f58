#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Font;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextSettings {
    float fontSize = 14.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;
};

// A string broken into lines and placed in a rectangle (local units, y up). Lines break at "\n" and,
// when wrapping, between words (inside a word only when the word alone is too wide); lines that do
// not fit the height are dropped when truncating.
struct TextLayout {
    struct Glyph {
        uint32_t codepoint;
        Vector2 pen; // on the baseline
    };
    struct Line {
        std::string text; // without the break and the spaces where it wrapped
        float width = 0;
        float baseline = 0;
    };

    std::vector<Glyph> glyphs;
    std::vector<Line> lines;
    // What the whole text needs unwrapped (preferred size).
    Vector2 preferredSize;

    static TextLayout Build(const Font& font, std::string_view text, const TextSettings& settings, Rect area);
    // Width of a single line of text.
    static float Measure(const Font& font, std::string_view text, float fontSize);
};

} // namespace engine
