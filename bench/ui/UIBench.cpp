// Cost of the UI per frame: laying out and submitting a screen of 100 to 2,000 elements, and routing a
// tap.

#include "engine/core/Engine.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace engine;

namespace {

// Anchors are fractions of the parent. Where they span its width, the size is a difference from
// that span: -10 on a card 110 wide gives 100. Where both anchors are the same point, it is the
// size itself.
RectTransform* Element(Transform& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 position,
                       Vector2 size) {
    GameObject* o = GameObject::Create("E", &parent);
    auto* r = o->AddComponent<RectTransform>();
    r->SetAnchors(anchorMin, anchorMax);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(position);
    return r;
}

// Cards of 10 elements: a background, a button with its label, a title, a value, five icons.
struct Screen {
    // First member, so it is ready before the constructor creates objects and goes last.
    Engine engine;
    std::vector<Text*> values;
    // The button of the last card made; stays null when there are no cards.
    Button* lastButton = nullptr;

    // The default of 50 cards makes 500 elements.
    explicit Screen(int cards = 50) {
        Draw2D::SetScreenSize({1920, 1080});
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>();
        for (int i = 0; i < cards; ++i) {
            // Ten columns and five rows centred on the canvas: card 37 is column 7, row 3, so x =
            // 840 - 540 = 300 and y = 390 - 260 = 130. From card 50 on the rows repeat, so 200
            // cards lie four deep in the same places instead of running off the screen.
            float x = static_cast<float>(i % 10) * 120.0f - 540.0f,
                  y = static_cast<float>(i / 10 % 5) * 130.0f - 260.0f;
            RectTransform* card = Element(root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {110, 120});
            card->gameObject().AddComponent<Image>()->color = {0.2f, 0.2f, 0.3f, 0.9f};
            RectTransform* button = Element(card->transform(), {0, 0}, {1, 0}, {0, 15}, {-10, 24});
            button->gameObject().AddComponent<Image>();
            lastButton = button->gameObject().AddComponent<Button>();
            RectTransform* label = Element(button->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
            auto* l = label->gameObject().AddComponent<Text>();
            l->text = "PLAY";
            l->alignment = TextAnchor::MiddleCenter;
            RectTransform* title = Element(card->transform(), {0, 1}, {1, 1}, {0, -15}, {-10, 24});
            title->gameObject().AddComponent<Text>()->text = "Level " + std::to_string(i + 1);
            RectTransform* value = Element(card->transform(), {0, 0.5f}, {1, 0.5f}, {0, 10}, {-10, 24});
            auto* v = value->gameObject().AddComponent<Text>();
            v->text = "00:00";
            values.push_back(v);
            // k - 2 centres the row: offsets of -40, -20, 0, 20 and 40.
            for (int k = 0; k < 5; ++k) {
                RectTransform* star = Element(card->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                              {static_cast<float>(k - 2) * 20.0f, -20}, {16, 16});
                auto* img = star->gameObject().AddComponent<Image>();
                img->color = Color::Yellow();
                // The fifth icon is a partly filled radial image, so each card also pays for that
                // kind of shape.
                if (k == 4) {
                    img->type = Image::Type::Filled;
                    img->fillMethod = Image::FillMethod::Radial360;
                    img->fillAmount = 0.6f;
                }
            }
        }
        Draw2D::Collect(); // glyphs drawn once, as after the first frame
    }
};

// Collect does the work being timed; adding up the quads of its batches gives a result to report
// or to keep alive.
size_t Quads() {
    size_t n = 0;
    for (const auto& b : Draw2D::Collect())
        n += b.quads.size();
    return n;
}

// Argument: elements on the screen.
void BM_LayoutAndSubmit(benchmark::State& state) {
    // Ten elements make a card, so the argument 500 builds 50 cards.
    Screen screen(static_cast<int>(state.range(0) / 10));
    size_t quads = 0;
    for (auto _ : state)
        quads = Quads();
    state.counters["quads"] = static_cast<double>(quads);
    state.counters["elements"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LayoutAndSubmit)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// A clock on every card: each text is laid out again every frame.
void BM_LayoutAndSubmit500ChangingTexts(benchmark::State& state) {
    Screen screen;
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        // Tick 61 gives "01:21": 61 / 60 % 10 = 1, and 10 + 61 % 50 = 21. The last part changes on
        // each tick, so no frame repeats the text before it, and the length stays at five
        // characters.
        std::string t = "0" + std::to_string(tick / 60 % 10) + ":" + std::to_string(10 + tick % 50);
        for (Text* v : screen.values)
            v->text = t;
        benchmark::DoNotOptimize(Quads());
    }
}
BENCHMARK(BM_LayoutAndSubmit500ChangingTexts)->Unit(benchmark::kMicrosecond);

// Calls Layout alone, without Collect, so its time can be set against BM_LayoutAndSubmit at the
// same sizes.
void BM_Layout(benchmark::State& state) {
    Screen screen(static_cast<int>(state.range(0) / 10));
    UISystem& ui = UISystem::Get();
    for (auto _ : state)
        ui.Layout();
}
BENCHMARK(BM_Layout)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// A tap routed through the hit test and the press, release and click of a button.
void BM_Tap(benchmark::State& state) {
    Screen screen;
    UISystem& ui = UISystem::Get();
    int clicks = 0;
    screen.lastButton->onClick.AddListener([&] { ++clicks; });
    // Nothing moves during the run, so the centre is taken once, outside the timing.
    Vector2 at = screen.lastButton->GetComponent<RectTransform>()->ScreenRect().center();
    for (auto _ : state) {
        // The order is that of a frame: layout first, then both halves of the tap at the same
        // point, then one dispatch that handles the pair.
        ui.Layout();
        ui.InjectPointer(PointerEvent::Down(0, at));
        ui.InjectPointer(PointerEvent::Up(0, at));
        ui.DispatchPending();
    }
    // One click is due for each iteration. A tap that hits nothing would look fast, so a wrong
    // count turns the result into an error.
    if (clicks != static_cast<int>(state.iterations())) state.SkipWithError("the taps missed the button");
}
BENCHMARK(BM_Tap)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main, which cannot be inside the unnamed namespace.
BENCHMARK_MAIN();
