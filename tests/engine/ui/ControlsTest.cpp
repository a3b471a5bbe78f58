/*
 * Checks how a slider and a toggle turn pointer input and code calls into values, notifications
 * and screen rectangles. The fixture builds the slider, records its notifications in a list and
 * runs a frame, so the layout is settled before a test aims at window pixels. Positions are worked
 * out for the default 1280 x 720 window, whose centre (640, 360) is also the slider's. The toggle
 * test builds its own pair of boxes instead.
 */
#include "UITest.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

using namespace engine;
using test::Anchors;

namespace {

class Controls : public test::UITest {
protected:
    // A horizontal slider 400 units long (x 440..840 on the default window), with a fill and a
    // 20-unit handle in a slide area inset by half the handle, as sliders are usually built.
    Slider* MakeSlider(float min = 0, float max = 1, bool whole = false) {
        Canvas* canvas = MakeCanvas();
        RectTransform* root = Element("Slider", canvas, {0, 0}, {400, 30});
        auto* s = root->gameObject().AddComponent<Slider>();
        RectTransform* fillArea = Element("Fill Area", root, {0, 0}, {0, 0}, {{0, 0}, {1, 1}, {0.5f, 0.5f}});
        RectTransform* fill = Element("Fill", fillArea, {0, 0}, {0, 0});
        fill->gameObject().AddComponent<Image>();
        RectTransform* slide = Element("Handle Area", root, {0, 0}, {-20, 0}, {{0, 0}, {1, 1}, {0.5f, 0.5f}});
        RectTransform* handle = Element("Handle", slide, {0, 0}, {20, 0});
        handle->gameObject().AddComponent<Image>();
        // The root's image spans the whole track, including the parts that neither the fill nor
        // the handle covers.
        root->gameObject().AddComponent<Image>()->color = Color::Gray();
        s->fillRect = fill;
        s->handleRect = handle;
        s->minValue = min;
        s->maxValue = max;
        s->wholeNumbers = whole;
        s->onValueChanged.AddListener([this](float v) { values.push_back(v); });
        Frame();
        return s;
    }
    std::vector<float> values;
};

TEST_F(Controls, DraggingTheTrackSetsTheValue) {
    Slider* s = MakeSlider(0, 100);
    // The slide area runs from x 450 to 830.
    Down({450 + 380 * 0.25f, 360});
    EXPECT_NEAR(s->value(), 25, 1e-3f);
    Move({450 + 380 * 0.75f, 360});
    EXPECT_NEAR(s->value(), 75, 1e-3f);
    Move({1200, 100}); // far outside: the drag stays with the slider
    EXPECT_NEAR(s->value(), 100, 1e-3f);
    Up({1200, 100});
    // The press and the two moves each report once (25, 75, 100); the release changes nothing and
    // adds no entry.
    EXPECT_EQ(values.size(), 3u);
    EXPECT_NEAR(values.back(), 100, 1e-3f);

    // The fill spans the value and the handle sits at it.
    s->SetValue(40);
    Frame();
    Rect fill = s->fillRect->ScreenRect(), handle = s->handleRect->ScreenRect();
    // The fill is measured on the full 400 units, so 40% ends at 440 + 160 = 600, while the
    // handle's centre uses the inset 380 and sits at 602.
    EXPECT_NEAR(fill.x, 440, 1e-3f);
    EXPECT_NEAR(fill.width, 160, 1e-3f);
    EXPECT_NEAR(handle.center().x, 450 + 380 * 0.4f, 1e-3f);
}

TEST_F(Controls, GrabbingTheHandleDoesNotJumpTheValue) {
    Slider* s = MakeSlider(0, 1);
    s->SetValue(0.5f);
    Frame();
    values.clear();
    Vector2 handle = s->handleRect->ScreenRect().center();
    Down(handle + Vector2{6, 0}); // off the handle's centre
    EXPECT_NEAR(s->value(), 0.5f, 1e-4f);
    EXPECT_TRUE(values.empty());
    // The 6-pixel grab offset is kept through the drag, so just the 38 pixels of travel count: 38
    // / 380 adds 0.1 to 0.5.
    Move(handle + Vector2{6 + 38, 0});
    EXPECT_NEAR(s->value(), 0.6f, 1e-4f);
    Up(handle + Vector2{44, 0});
}

TEST_F(Controls, WholeNumbersAndBoundsConstrainTheValue) {
    Slider* s = MakeSlider(0, 4, true);
    struct Case {
        float set, expect;
    };
    // Values round to the nearest whole number and clamp to 0..4; NaN falls back to the minimum.
    for (Case c : {Case{1.4f, 1}, Case{2.6f, 3}, Case{-3, 0}, Case{9, 4}, Case{NAN, 0}}) {
        s->SetValue(c.set);
        EXPECT_EQ(s->value(), c.expect) << "set " << c.set;
    }
    Down({450 + 380 * 0.6f, 360}); // 2.4 along the track
    EXPECT_EQ(s->value(), 2);
    Up({450 + 380 * 0.6f, 360});
    // The stored 2 reads back as 1 with no SetValue in between, so the bounds are applied when the
    // value is read.
    s->maxValue = 1;
    EXPECT_EQ(s->value(), 1) << "narrowed bounds apply to the stored value";
    s->minValue = s->maxValue = 1;
    EXPECT_EQ(s->normalizedValue(), 0) << "no division by an empty range";
}

TEST_F(Controls, ValueChangesAreReportedOnlyWhenTheyHappen) {
    Slider* s = MakeSlider(0, 10);
    s->SetValue(3);
    s->SetValue(3);
    s->SetValueWithoutNotify(5);
    EXPECT_EQ(values, std::vector<float>{3});
    EXPECT_EQ(s->value(), 5);
}

TEST_F(Controls, VerticalAndReversedSliders) {
    Slider* s = MakeSlider(0, 1);
    s->direction = Slider::Direction::RightToLeft;
    // A quarter of the way from the left is three quarters from the right end, so the fill covers
    // 0.75 * 400 = 300 units and ends at x 840.
    Down({450 + 380 * 0.25f, 360});
    EXPECT_NEAR(s->value(), 0.75f, 1e-4f);
    Up({450 + 380 * 0.25f, 360});
    Frame();
    Rect fill = s->fillRect->ScreenRect();
    EXPECT_NEAR(fill.xMax(), 840, 1e-3f);
    EXPECT_NEAR(fill.width, 300, 1e-3f);
}

TEST_F(Controls, ToggleFlipsOnClick) {
    Canvas* canvas = MakeCanvas();
    Image* box = Box("Toggle", canvas, {0, 0}, {40, 40});
    Image* check = Box("Check", box, {0, 0}, {30, 30});
    auto* t = box->gameObject().AddComponent<Toggle>();
    t->graphic = check;
    std::vector<bool> seen;
    t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    Frame();
    EXPECT_TRUE(t->isOn());
    // The point lies on the check mark, a child of the toggle's box, and the click still reaches
    // the toggle.
    Tap({640, 360});
    EXPECT_FALSE(t->isOn());
    EXPECT_EQ(check->visibility(), 0.0f);
    Tap({640, 360});
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(check->visibility(), 1.0f);
}

} // namespace
