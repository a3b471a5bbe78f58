/*
 * Checks text handling from bytes to quads: UTF-8 decoding, measuring, line breaking, alignment
 * and drawing from the glyph atlas. Expected sizes and positions are mostly computed from the
 * font's own metrics instead of written as fixed numbers. The layout tests call TextLayout
 * directly with the default font, while the last two go through Text components on a canvas.
 */
#include "engine/ui/Text.h"

#include "UITest.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

class Texts : public test::UITest {
protected:
    Texts() : font(UISystem::Get().DefaultFont()) {}
    Font* font;

    // Lays the text out at size 20, whatever size `s` carries, and returns the text of the lines
    // that were kept. The default height of 1000 is roomy enough that only the width matters
    // unless a test passes less.
    std::vector<std::string> Lines(std::string_view text, float width, TextSettings s = {},
                                   float height = 1000) {
        s.fontSize = 20;
        std::vector<std::string> out;
        for (const auto& l : TextLayout::Build(*font, text, s, {0, 0, width, height}).lines)
            out.push_back(l.text);
        return out;
    }
};

TEST_F(Texts, TheDefaultFontHasWhatTheGameShows) {
    ASSERT_NE(font, nullptr);
    for (uint32_t c : {U'∞', U'%', U':', U'0', U'é'})
        EXPECT_TRUE(font->HasGlyph(c)) << std::hex << c;
    // The infinity sign is three bytes in UTF-8 but one code point. A byte of 0xFF can never occur
    // in valid UTF-8, so the next check expects the replacement character U+FFFD in its place.
    EXPECT_EQ(DecodeUtf8("5∞"), (std::vector<uint32_t>{'5', 0x221E}));
    EXPECT_EQ(DecodeUtf8("a\xff"), (std::vector<uint32_t>{'a', 0xFFFD}));
}

TEST_F(Texts, MeasuringAddsAdvancesAndScalesWithTheSize) {
    float ab = TextLayout::Measure(*font, "AB", 20);
    EXPECT_FLOAT_EQ(ab, font->Advance('A', 20) + font->Advance('B', 20) + font->Kerning('A', 'B', 20));
    EXPECT_NEAR(TextLayout::Measure(*font, "12:34", 40), 2 * TextLayout::Measure(*font, "12:34", 20), 1e-3f);
    EXPECT_GT(TextLayout::Measure(*font, "WWW", 20), TextLayout::Measure(*font, "iii", 20));
    EXPECT_EQ(TextLayout::Measure(*font, "", 20), 0);
}

TEST_F(Texts, WrapsBetweenWordsAndAtLineBreaks) {
    float twoWords = TextLayout::Measure(*font, "one two", 20);
    // One unit more than "one two" keeps both words on a line, one unit less breaks between them.
    // The space at a break belongs to neither line.
    EXPECT_EQ(Lines("one two three", twoWords + 1), (std::vector<std::string>{"one two", "three"}));
    EXPECT_EQ(Lines("one two three", twoWords - 1), (std::vector<std::string>{"one", "two", "three"}));
    TextSettings overflow;
    overflow.horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(Lines("one two three", twoWords, overflow), (std::vector<std::string>{"one two three"}));
    EXPECT_EQ(Lines("Doors are locked!!!\n BREAK THEM TO ENTER", 2000),
              (std::vector<std::string>{"Doors are locked!!!", " BREAK THEM TO ENTER"}));
    EXPECT_EQ(Lines("a\n\nb", 2000), (std::vector<std::string>{"a", "", "b"}));
    // A word wider than the line is cut, never lost.
    std::vector<std::string> cut = Lines("abcdefghij", TextLayout::Measure(*font, "abc", 20) + 0.5f);
    ASSERT_GT(cut.size(), 2u);
    std::string joined;
    for (const auto& l : cut)
        joined += l;
    EXPECT_EQ(joined, "abcdefghij");
}

TEST_F(Texts, TruncatesLinesThatDoNotFit) {
    // The first line takes ascent minus descent, descent being negative, and each later one adds a
    // line height, so body + line has room for exactly two of the three lines.
    float line = font->LineHeight(20), body = font->Ascent(20) - font->Descent(20);
    EXPECT_EQ(Lines("a\nb\nc", 100, {}, body + line).size(), 2u);
    TextSettings overflow;
    overflow.verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(Lines("a\nb\nc", 100, overflow, body + line).size(), 3u);
}

TEST_F(Texts, AlignsLinesInTheRectangle) {
    // Centred on the origin with y going up: x runs from -100 to 100, and y from -50 at the bottom
    // to 50 at the top.
    Rect area{-100, -50, 200, 100};
    float w = TextLayout::Measure(*font, "NN%", 20);
    struct Case {
        TextAnchor anchor;
        float x;
        bool top, bottom;
    };
    const Case cases[] = {{TextAnchor::UpperLeft, -100, true, false},
                          {TextAnchor::MiddleCenter, -w / 2, false, false},
                          {TextAnchor::LowerRight, 100 - w, false, true}};
    for (const Case& c : cases) {
        TextSettings s;
        s.fontSize = 20;
        s.alignment = c.anchor;
        TextLayout l = TextLayout::Build(*font, "NN%", s, area);
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_NEAR(l.glyphs.front().pen.x, c.x, 1e-3f);
        float top = l.lines[0].baseline + font->Ascent(20), bottom = l.lines[0].baseline + font->Descent(20);
        if (c.top) {
            EXPECT_NEAR(top, 50, 1e-3f);
        } else if (c.bottom) {
            EXPECT_NEAR(bottom, -50, 1e-3f);
        } else {
            EXPECT_NEAR((top + bottom) / 2, 0, 1e-3f);
        }
    }
}

TEST_F(Texts, DrawsGlyphsFromTheAtlasAtTheirScreenSize) {
    Canvas* canvas = MakeCanvas();
    RectTransform* r = Element("Time", canvas, {0, 0}, {300, 60});
    auto* text = r->gameObject().AddComponent<Text>();
    text->fontSize = 30;
    text->SetText("05:09");
    auto glyphQuads = [] {
        std::vector<Quad2D> out;
        for (const auto& b : Draw2D::Collect())
            for (const auto& q : b.quads)
                if (q.alphaOnly) out.push_back(q);
        return out;
    };
    std::vector<Quad2D> small = glyphQuads();
    ASSERT_EQ(small.size(), 5u);
    Rect area = r->ScreenRect();
    for (const Quad2D& q : small) {
        ASSERT_TRUE(q.texture);
        EXPECT_GE(q.rect.x, area.x);
        EXPECT_LE(q.rect.xMax(), area.xMax());
        EXPECT_GE(q.rect.y, area.y);
    }
    // The atlas holds the glyph's coverage where its quad samples it.
    const Quad2D& zero = small[0];
    const Texture& atlas = *zero.texture;
    // Walks the middle column of the 0, which crosses the digit's top and bottom strokes, and
    // counts the texels whose low byte is above half coverage.
    int cx = static_cast<int>((zero.uv.x + zero.uv.width / 2) * static_cast<float>(atlas.width()));
    int covered = 0;
    for (int y = static_cast<int>(zero.uv.y * static_cast<float>(atlas.height()));
         y < static_cast<int>(zero.uv.yMax() * static_cast<float>(atlas.height())); ++y)
        covered += (atlas.PixelAt(cx, y) & 0xFF) > 128;
    EXPECT_GT(covered, 2);

    // Twice 1280 x 720 in both directions, so glyphs should double in height. Rounding to whole
    // pixels may shift that a little, hence the tolerance of 2.
    SetScreen(2560, 1440);
    std::vector<Quad2D> big = glyphQuads();
    ASSERT_EQ(big.size(), 5u);
    EXPECT_NEAR(big[0].rect.height, 2 * small[0].rect.height, 2.0f) << "drawn at twice the pixel size";
    text->text = "";
    EXPECT_TRUE(glyphQuads().empty());
}

TEST_F(Texts, PreferredSizeFollowsTheText) {
    Canvas* canvas = MakeCanvas();
    RectTransform* r = Element("Label", canvas, {0, 0}, {50, 20});
    auto* text = r->gameObject().AddComponent<Text>();
    text->fontSize = 20;
    text->text = "CROUCH TO GET IN";
    // The element is only 50 wide, yet the preferred width is that of the unwrapped line.
    EXPECT_NEAR(text->preferredWidth(), TextLayout::Measure(*font, "CROUCH TO GET IN", 20), 1e-3f);
    float one = text->preferredHeight();
    text->text = "CROUCH\nTO GET IN";
    EXPECT_NEAR(text->preferredHeight(), one + font->LineHeight(20), 1e-3f);
}

} // namespace
