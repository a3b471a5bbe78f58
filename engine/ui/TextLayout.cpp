/*
 * Turns a UTF-8 string into positioned glyphs and lines. Build decodes the text, splits it into
 * paragraphs, records the unwrapped size, wraps, drops lines that do not fit the height, and then
 * aligns what is left. Wrapping and placement both use the font's advances and kerning, so a
 * line's measured width matches where its glyphs land.
 */
#include "engine/ui/TextLayout.h"

#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Encodes one code point in one to four bytes: a lead byte that tells the length, then six bits
// per following byte. 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

struct RawLine {
    std::vector<uint32_t> chars;
};

// Covers the half-open range from first to last. Kerning counts only between two characters inside
// it, so the last one adds just its advance.
float Width(const Font& font, const std::vector<uint32_t>& chars, size_t first, size_t last, float size) {
    float w = 0;
    for (size_t i = first; i < last; ++i) {
        w += font.Advance(chars[i], size);
        if (i + 1 < last) w += font.Kerning(chars[i], chars[i + 1], size);
    }
    return w;
}

// Greedy breaking of one paragraph into lines no wider than `limit`.
void Wrap(const Font& font, const std::vector<uint32_t>& p, float size, float limit,
          std::vector<RawLine>& out) {
    const size_t n = p.size();
    // An empty paragraph still yields a line, which keeps blank lines in the text.
    if (n == 0) {
        out.push_back({});
        return;
    }
    size_t start = 0;
    while (start < n) {
        // Take whole words (each with the spaces before it) while they fit.
        size_t end = start, i = start;
        while (i < n) {
            size_t j = i;
            while (j < n && p[j] == ' ')
                ++j;
            while (j < n && p[j] != ' ')
                ++j;
            // Measured from the line's start each time, so spaces and kerning between words count.
            // With characters 10 wide, no kerning and a limit of 50, "aa bb cc" breaks after "aa
            // bb": adding " cc" would need 80.
            if (Width(font, p, start, j, size) > limit) break;
            end = i = j;
        }
        // Not even the first word fitted. Both branches below move `end` past `start`, without
        // which the outer loop would never finish.
        if (end == start) {
            size_t k = start;
            while (k < n && p[k] == ' ')
                ++k;
            if (k == n) {
                end = n; // only spaces left
            } else {
                // One word wider than the line: break inside it, at least one character per line.
                end = k + 1;
                while (end < n && p[end] != ' ' && Width(font, p, start, end + 1, size) <= limit)
                    ++end;
            }
        }
        size_t last = end;
        // Trailing spaces are dropped so they do not shift centred or right-aligned lines.
        while (last > start && p[last - 1] == ' ')
            --last;
        RawLine line;
        line.chars.assign(p.begin() + static_cast<std::ptrdiff_t>(start),
                          p.begin() + static_cast<std::ptrdiff_t>(last));
        out.push_back(std::move(line));
        start = end;
        while (start < n && p[start] == ' ')
            ++start; // spaces at a wrap vanish
    }
}

} // namespace

float TextLayout::Measure(const Font& font, std::string_view text, float fontSize) {
    auto chars = DecodeUtf8(text);
    return Width(font, chars, 0, chars.size(), fontSize);
}

TextLayout TextLayout::Build(const Font& font, std::string_view text, const TextSettings& s, Rect area) {
    TextLayout out;
    float size = std::isfinite(s.fontSize) && s.fontSize > 0 ? s.fontSize : 0.0f;
    if (size <= 0) return out;
    std::vector<uint32_t> all = DecodeUtf8(text);
    // Starting with one paragraph means empty text still counts as one line.
    std::vector<std::vector<uint32_t>> paragraphs(1);
    for (uint32_t c : all) {
        // Dropping "\r" makes "\r\n" a single break. A tab becomes one ordinary space, so lines
        // can wrap there.
        if (c == '\n')
            paragraphs.emplace_back();
        else if (c != '\r')
            paragraphs.back().push_back(c == '\t' ? ' ' : c);
    }

    float lineHeight = font.LineHeight(size) * (std::isfinite(s.lineSpacing) ? s.lineSpacing : 1.0f);
    float ascent = font.Ascent(size), descent = font.Descent(size);
    float widest = 0;
    for (const auto& p : paragraphs)
        widest = std::max(widest, Width(font, p, 0, p.size(), size));
    int count = static_cast<int>(paragraphs.size());
    // The descent counts as negative below the baseline. With ascent 11, descent -3 and line
    // height 16, three lines need 14 + 2 * 16 = 46.
    out.preferredSize = {widest, (ascent - descent) + lineHeight * static_cast<float>(count - 1)};

    std::vector<RawLine> raw;
    bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    // A negative width is treated as 0, where wrapping still puts at least one character on each
    // line.
    for (const auto& p : paragraphs) {
        if (wrap)
            Wrap(font, p, size, std::max(area.width, 0.0f), raw);
        else
            raw.push_back({p});
    }

    size_t keep = raw.size();
    if (s.verticalOverflow == VerticalWrapMode::Truncate) {
        // Lines that fit entirely; a sliver of tolerance so that an exact fit is not lost to rounding.
        float room = area.height + 1e-3f * std::max(1.0f, area.height);
        size_t fit = 0;
        // In a height of 40, those three lines would end at 14, 30 and 46, so two are kept.
        while (fit < raw.size() && (ascent - descent) + lineHeight * static_cast<float>(fit) <= room)
            ++fit;
        keep = fit;
    }
    raw.resize(keep);
    // The preferred size is already set, so callers can still read it when no line fits.
    if (raw.empty()) return out;

    float block = (ascent - descent) + lineHeight * static_cast<float>(raw.size() - 1);
    // Relies on the order of TextAnchor, three columns per row: MiddleRight is 5, giving column 2
    // and row 1.
    int column = static_cast<int>(s.alignment) % 3, row = static_cast<int>(s.alignment) / 3;
    // `top` is the upper edge of the block, with y up. For a middle row, a block of 46 in a height
    // of 100 from y = 0 starts at 73, leaving 27 above and below.
    float top = row == 0 ? area.yMax() : row == 1 ? area.y + (area.height + block) * 0.5f : area.y + block;
    for (size_t li = 0; li < raw.size(); ++li) {
        const auto& chars = raw[li].chars;
        Line line;
        line.width = Width(font, chars, 0, chars.size(), size);
        // The first baseline lies one ascent under the top, here 73 - 11 = 62, and the next ones
        // at 46 and 30.
        line.baseline = top - ascent - lineHeight * static_cast<float>(li);
        float x = column == 0   ? area.x
                  : column == 1 ? area.x + (area.width - line.width) * 0.5f
                                : area.xMax() - line.width;
        for (size_t i = 0; i < chars.size(); ++i) {
            out.glyphs.push_back({chars[i], {x, line.baseline}});
            x += font.Advance(chars[i], size);
            if (i + 1 < chars.size()) x += font.Kerning(chars[i], chars[i + 1], size);
            AppendUtf8(line.text, chars[i]);
        }
        out.lines.push_back(std::move(line));
    }
    return out;
}

} // namespace engine
