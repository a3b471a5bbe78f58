/*
 * Checks how pointer events find an element, which button receives them, and how presses, clicks,
 * drags and hover end. The fixture's buttons append their names to a click list, and other tests
 * count down and up events as well, since a press can end without a click. Elements must be laid
 * out before they can be aimed at, so each test runs a frame after building its canvas. Pointer
 * ids keep fingers apart, and a press belongs to the pointer that began it.
 */
#include "UITest.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace engine;
using test::Anchors;
using test::Center;
using test::Receiver;

namespace {

class Pointers : public test::UITest {
protected:
    // A button with a plain image, counting its clicks.
    Button* MakeButton(const std::string& name, Component* parent, Vector2 position,
                       Vector2 size = {100, 50}) {
        Image* image = Box(name, parent, position, size);
        auto* b = image->gameObject().AddComponent<Button>();
        b->onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
    std::vector<std::string> clicks;
};

// Gives "none" where no element is hit, so a miss can be compared like any other result.
std::string NameAt(Vector2 p) {
    GameObject* o = UI::ElementAt(p);
    return o ? o->name() : "none";
}

TEST_F(Pointers, HitsTheTopmostElementInDrawingOrder) {
    Canvas* back = MakeCanvas("Back", 0);
    Canvas* front = MakeCanvas("Front", 1);
    Image* panel = Box("Panel", back, {0, 0}, {600, 400});    // x 340..940, y 160..560
    Box("Child", panel, {-200, 0}, {100, 100});               // x 390..490: over its parent
    Box("Sibling", back, {-200, 0}, {60, 60});                // later sibling, over the child
    Image* glass = Box("Glass", panel, {200, 0}, {100, 100}); // x 790..890
    glass->raycastTarget = false;
    Image* ghost = Box("Ghost", panel, {0, 150}, {100, 60}); // y 180..240
    ghost->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Image* hidden = Box("Hidden", panel, {0, -150}, {100, 60});
    hidden->gameObject().SetActive(false);
    Box("Popup", front, {-500, 0}, {80, 80});                         // x 100..180; front canvas, made first
    Box("Under", back, {-500, 0}, {200, 200});                        // same place, back canvas
    RectTransform* view = Element("View", panel, {0, 0}, {100, 100}); // x 590..690
    view->gameObject().AddComponent<RectMask>();
    Box("Clipped", view, {100, 0}, {100, 100}); // x 690..790, outside the mask
    Frame();

    struct Case {
        Vector2 at;
        const char* expect;
    };
    // A later sibling covers an earlier one together with its children, so Sibling wins at x 440
    // and Child shows at 400. At 840, (640, 210), (640, 510) and 740 the point lies on an element
    // that cannot be hit (no raycast target, a group that lets rays through, inactive, outside its
    // mask), so the panel behind answers. Popup beats Under through its canvas order, although
    // Under is made later.
    const Case cases[] = {
        {{350, 200}, "Panel"}, {{400, 360}, "Child"}, {{440, 360}, "Sibling"}, {{840, 360}, "Panel"},
        {{640, 210}, "Panel"}, {{640, 510}, "Panel"}, {{140, 360}, "Popup"},   {{220, 360}, "Under"},
        {{740, 360}, "Panel"}, {{10, 10}, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameAt(c.at), c.expect) << "at " << c.at.x << ", " << c.at.y;
}

TEST_F(Pointers, ClickNeedsTheReleaseOverTheSameElement) {
    Canvas* canvas = MakeCanvas();
    Button* a = MakeButton("A", canvas, {-200, 0});
    Button* b = MakeButton("B", canvas, {200, 0});
    Frame();
    Tap(Center(a));
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
    clicks.clear();
    Down(Center(a));
    Move(Center(b));
    Up(Center(b));
    // Neither button may click: A was left before the release, and B never got the press.
    EXPECT_TRUE(clicks.empty()) << "pressed on A, released on B";
    Down(Center(a));
    Move(Center(b));
    Move(Center(a));
    Up(Center(a));
    EXPECT_EQ(clicks, std::vector<std::string>{"A"}) << "left and came back before the release";
}

TEST_F(Pointers, TextOnAButtonPassesThePressToTheButton) {
    Canvas* canvas = MakeCanvas();
    Button* play = MakeButton("Play", canvas, {0, 0}, {200, 80});
    RectTransform* label = Element("Label", play, {0, 0}, {0, 0}, {{0, 0}, {1, 1}, {0.5f, 0.5f}});
    label->gameObject().AddComponent<Text>()->text = "PLAY";
    Frame();
    // The label is stretched over the button, so it is the element hit. It does not handle the
    // press itself, which goes up to the button above it in the hierarchy.
    EXPECT_EQ(NameAt(Center(play)), "Label");
    Tap(Center(play));
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
}

TEST_F(Pointers, NonInteractableButtonsTakeTheHitButDoNothing) {
    Canvas* canvas = MakeCanvas();
    Button* locked = MakeButton("Locked", canvas, {0, 0});
    Button* below = MakeButton("Below", canvas, {0, 0}, {400, 400});
    // Made later, the large button would otherwise cover the locked one and take the tap itself.
    below->transform().SetAsFirstSibling(); // drawn first, under Locked
    locked->interactable = false;
    int downs = 0;
    locked->onPointerDown.AddListener([&] { ++downs; });
    Frame();
    Tap(Center(locked));
    // An empty list shows two things: the locked button did not click, and it did not let the tap
    // through to the larger button beneath it.
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(locked->state(), Selectable::State::Disabled);

    locked->interactable = true;
    // The button's own flag is on again, so what blocks it now is the group further up.
    canvas->gameObject().AddComponent<CanvasGroup>()->interactable = false;
    Tap(Center(locked));
    EXPECT_TRUE(clicks.empty()) << "a canvas group above can lock its buttons";
    locked->Press();
    EXPECT_TRUE(clicks.empty()) << "nor can code click a locked button";
}

TEST_F(Pointers, PressAndReleaseListsPairUp) {
    Canvas* canvas = MakeCanvas();
    Button* pedal = MakeButton("Race", canvas, {-300, 0});
    Button* brake = MakeButton("Brake", canvas, {300, 0});
    auto* receiver = GameObject::Create("Car")->AddComponent<Receiver>();
    for (Button* b : {pedal, brake}) {
        // These bindings name the component and method as text and carry a fixed argument. The
        // receiver logs each call, so the list shows the order as well as the count.
        b->onPointerDown.bindings.push_back(
            EventBinding::Make(&receiver->gameObject(), "Receiver", "SetFlag", true));
        b->onPointerUp.bindings.push_back(
            EventBinding::Make(&receiver->gameObject(), "Receiver", "SetFlag", false));
    }
    Frame();

    Down(Center(pedal), 1);
    EXPECT_EQ(receiver->calls, std::vector<std::string>{"SetFlag(true)"});
    EXPECT_TRUE(pedal->IsPressed());
    Down(Center(brake), 2); // a second finger
    Up(Center(brake), 2);
    Up(Center(pedal), 1);
    // The order is pedal down, brake down, brake up, pedal up: lifting the second finger does not
    // release what the first one holds.
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"SetFlag(true)", "SetFlag(true)", "SetFlag(false)",
                                                         "SetFlag(false)"}));
    receiver->calls.clear();

    // Sliding off the pedal and lifting elsewhere still releases it, without a click.
    clicks.clear();
    Down(Center(pedal));
    // This point is below both buttons, over empty canvas. The release must still go to the pedal,
    // or its flag would stay set.
    Move({640, 600});
    Up({640, 600});
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"SetFlag(true)", "SetFlag(false)"}));
    EXPECT_TRUE(clicks.empty());
    receiver->calls.clear();

    // A pedal that disappears while held lets go.
    Down(Center(pedal));
    pedal->gameObject().SetActive(false);
    // The release is sent from within the deactivation, before any further pointer event or frame.
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"SetFlag(true)", "SetFlag(false)"}));
    Up(Center(pedal));
    EXPECT_EQ(receiver->calls.size(), 2u) << "no second release";
}

TEST_F(Pointers, ADragInsideAScrollViewTakesThePressFromTheButton) {
    Canvas* canvas = MakeCanvas();
    RectTransform* view = Element("View", canvas, {0, 0}, {800, 200});
    view->gameObject().AddComponent<Image>();
    auto* scroll = view->gameObject().AddComponent<ScrollRect>();
    // The content is anchored to the view's left edge and is 2000 wide in a view of 800, so there
    // is room to scroll left by far more than the 60 pixels used here. The card's centre falls at
    // x 540, inside the view.
    RectTransform* content = Element("Content", view, {0, 0}, {2000, 200}, {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}});
    scroll->content = content;
    scroll->vertical = false;
    Button* card = MakeButton("Card", content, {-700, 0}, {200, 180});
    int ups = 0;
    card->onPointerUp.AddListener([&] { ++ups; });
    Frame();

    Vector2 start = Center(card);
    Down(start);
    EXPECT_TRUE(card->IsPressed());
    Move(start + Vector2{-4, 0}); // within the threshold: still a press
    EXPECT_TRUE(card->IsPressed());
    Move(start + Vector2{-60, 0});
    // Once the scroll view takes over, the button gets its release early. The later lift must then
    // neither click nor release it a second time, which is why the count stays at 1.
    EXPECT_FALSE(card->IsPressed());
    EXPECT_EQ(ups, 1) << "the button is released when the drag starts";
    EXPECT_TRUE(scroll->dragging());
    Up(start + Vector2{-60, 0});
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(ups, 1);
    // The content follows the pointer's 60 pixels to the left; the check leaves 10 of them open.
    EXPECT_LT(content->anchoredPosition().x, -50);
}

TEST_F(Pointers, HoverAndPressTintTheTargetGraphic) {
    Canvas* canvas = MakeCanvas();
    Button* b = MakeButton("B", canvas, {0, 0});
    Image* image = b->GetComponent<Image>();
    Frame();
    EXPECT_EQ(image->tint(), b->normalColor);
    PointerEvent hover = PointerEvent::Move(0, Center(b));
    // Hover is tested with events marked as coming from a mouse, because a finger has no position
    // once it is lifted.
    hover.isMouse = true;
    Send(hover);
    EXPECT_EQ(b->state(), Selectable::State::Highlighted);
    EXPECT_EQ(image->tint(), b->highlightedColor);
    PointerEvent down = PointerEvent::Down(0, Center(b));
    down.isMouse = true;
    Send(down);
    EXPECT_EQ(image->tint(), b->pressedColor);
    PointerEvent up = PointerEvent::Up(0, Center(b));
    up.isMouse = true;
    Send(up);
    // Releasing the mouse ends the press but not the hover, so the state goes back to Highlighted
    // instead of Normal.
    EXPECT_EQ(b->state(), Selectable::State::Highlighted) << "the mouse stays over it";
    Tap(Center(b), 5); // a finger leaves no hover behind
    Send(PointerEvent::Move(0, {5, 5}));
    // Pointer 0 has left the button. If the tap by pointer 5 still counted as a hover, the state
    // would remain Highlighted here.
    EXPECT_EQ(b->state(), Selectable::State::Normal);
}

TEST_F(Pointers, CapturedPointersAreReported) {
    Canvas* canvas = MakeCanvas();
    Button* b = MakeButton("B", canvas, {0, 0});
    Frame();
    Down(Center(b), 3);
    // Nothing lies under this point, so pointer 4 stays free for the game while pointer 3 is held
    // by the button.
    Down({5, 5}, 4);
    EXPECT_TRUE(UI::IsPointerCaptured(3));
    EXPECT_FALSE(UI::IsPointerCaptured(4)) << "a touch on the world, not the UI";
    Up(Center(b), 3);
    // Capture lasts as long as the press and ends with the release.
    EXPECT_FALSE(UI::IsPointerCaptured(3));
}

TEST_F(Pointers, HandlersMayReshapeTheUIWhileEventsAreRouted) {
    Canvas* canvas = MakeCanvas();
    Button* open = MakeButton("Open", canvas, {0, 0});
    Button* behind = MakeButton("Behind", canvas, {0, 0});
    // Both buttons have the same rectangle, so this one can be reached only once the other is out
    // of the way.
    behind->transform().SetAsFirstSibling();
    // The fixture's listener was added first and records the click; this one then removes the
    // button while its own event is still being delivered.
    open->onClick.AddListener([&] { open->gameObject().SetActive(false); });
    Frame();
    // Both taps are routed in one frame: the second must see the first one's effect.
    UI::InjectPointer(PointerEvent::Down(0, Center(open)));
    UI::InjectPointer(PointerEvent::Up(0, Center(open)));
    UI::InjectPointer(PointerEvent::Down(0, Center(open)));
    UI::InjectPointer(PointerEvent::Up(0, Center(open)));
    Frame();
    // Had both taps been matched to elements before any handler ran, the list would not show
    // Behind second.
    EXPECT_EQ(clicks, (std::vector<std::string>{"Open", "Behind"}));
}

} // namespace
