/*
 * Drives the on-screen controls and the keyboard, mouse and gamepad bindings, then reads them back
 * by button and axis name. Events go in first, as device events or as pointers on the UI; an
 * engine tick turns them into values, and the named getters report them. The order matters,
 * because a press or release shows as an edge for a single tick. The fixture supplies an engine,
 * one control set and a canvas, and tests place controls at known pixel rectangles. Pixel y grows
 * downward, while on the stick and look axes up is positive.
 */
#include "kits/touch/TouchControls.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputDevices.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "kits/touch/SteeringWheel.h"
#include "kits/touch/TouchButton.h"
#include "kits/touch/TouchPad.h"
#include "kits/touch/TouchStick.h"
#include "kits/touch/TouchSystem.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <optional>

using namespace engine;
using namespace kits::touch;

namespace {

// At 50 ticks a second, a rate of 3 per second moves 0.06 a tick and 200 degrees per second moves
// 4 degrees, the steps expected further down.
constexpr double kDt = 1.0 / 50.0;

SDL_Event Key(SDL_Keycode sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event MouseButton(uint8_t button, bool down, int x = 0, int y = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// A finger (or, with MousePointerId, the mouse) as the host hands it to the UI.
void Pointer(int id, PointerEvent::Phase phase, Vector2 at) {
    UI::InjectPointer({phase, id, at, id == MousePointerId});
}
constexpr auto Down = PointerEvent::Phase::Down;
constexpr auto Move = PointerEvent::Phase::Move;
constexpr auto Up = PointerEvent::Phase::Up;

// A screen of 1280 x 720 with the scene's control set and a canvas for the on-screen controls.
class TouchFixture : public ::testing::Test {
protected:
    TouchFixture() {
        Draw2D::SetScreenSize({1280, 720});
        InputDevices::SetScreenSize({1280, 720});
        controls = GameObject::Create("Controls")->AddComponent<TouchControls>();
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    }
    // A control with an image to take the touches, at a pixel rectangle of the screen.
    template <class C>
    C* Place(Rect rect) {
        GameObject* o = GameObject::Create(C::TypeName, &canvas->transform());
        auto* r = o->AddComponent<RectTransform>();
        // With anchor and pivot at the top left, the anchored position is the offset of the
        // control's top-left corner. Canvas y grows upward and the given rectangle's downward, so
        // y is negated: a rectangle at y = 400 is placed at -400.
        r->SetAnchors({0, 1}, {0, 1});
        r->SetPivot({0, 1});
        r->SetSizeDelta({rect.width, rect.height});
        r->SetAnchoredPosition({rect.x, -rect.y});
        o->AddComponent<Image>();
        return o->template AddComponent<C>();
    }
    Engine engine;
    TouchControls* controls = nullptr;
    Canvas* canvas = nullptr;
};

} // namespace

TEST_F(TouchFixture, ButtonHeldDownAndUpOnTheRightFrames) {
    // Its button name is left at the default, which is the 'Fire' read below.
    TouchButton* fire = Place<TouchButton>({100, 100, 100, 100});
    TouchButton* toggle = Place<TouchButton>({300, 100, 100, 100});
    toggle->button = "Crouch";
    toggle->toggle = true;
    enum Act { None, Press, Release, Tap, Outside };
    struct Frame {
        Act fire, toggle;
        bool held, down, up; // "Fire"
        bool crouchHeld, crouchDown, crouchUp;
    };
    // Separate fingers, 0 and 1, work the two buttons. The toggle changes on a press and ignores
    // the release, so counting rows from 0 it turns on in row 1, stays on through the release in
    // row 2 and turns off at the press in row 4. The tap in row 4 goes down and up between two
    // ticks: it isn't seen as held, yet both edges are reported in that frame.
    const std::vector<Frame> frames = {
        {Press, None, true, true, false, false, false, false},
        {None, Press, true, false, false, true, true, false},
        {None, Release, true, false, false, true, false, false},
        {Release, None, false, false, true, true, false, false},
        {Tap, Press, false, true, true, false, false, true},
        {Outside, Release, false, false, false, false, false, false},
        {None, None, false, false, false, false, false, false},
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        if (f.fire == Press || f.fire == Tap) Pointer(0, Down, {150, 150});
        if (f.fire == Release || f.fire == Tap) Pointer(0, Up, {150, 150});
        if (f.fire == Outside) Pointer(0, Down, {700, 500});
        if (f.toggle == Press) Pointer(1, Down, {350, 150});
        if (f.toggle == Release) Pointer(1, Up, {350, 150});
        engine.Tick(kDt);
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(TouchControls::GetButton("Fire"), f.held);
        EXPECT_EQ(TouchControls::GetButtonDown("Fire"), f.down);
        EXPECT_EQ(TouchControls::GetButtonUp("Fire"), f.up);
        EXPECT_EQ(fire->GetButtonDown(), f.down);
        EXPECT_EQ(TouchControls::GetButton("Crouch"), f.crouchHeld);
        EXPECT_EQ(TouchControls::GetButtonDown("Crouch"), f.crouchDown);
        EXPECT_EQ(TouchControls::GetButtonUp("Crouch"), f.crouchUp);
        EXPECT_EQ(Input::GetButton("Crouch"), f.crouchHeld); // the same values reach engine::Input
    }
}

TEST_F(TouchFixture, HidingAHeldButtonLetsGo) {
    TouchButton* b = Place<TouchButton>({0, 0, 100, 100});
    Pointer(0, Down, {50, 50});
    engine.Tick(kDt);
    ASSERT_TRUE(TouchControls::GetButton("Fire"));
    // No release is sent for this finger. Hiding the control has to end the press by itself, or
    // the button would stay held; the next tick reports the up edge.
    b->gameObject().SetActive(false);
    engine.Tick(kDt);
    EXPECT_FALSE(TouchControls::GetButton("Fire"));
    EXPECT_TRUE(TouchControls::GetButtonUp("Fire"));
    EXPECT_FALSE(b->IsPressed());
}

// Every name the first-person input mapping asks for resolves in the standard control set.
TEST_F(TouchFixture, EveryNameOfThePlayersInputResolves) {
    std::vector<std::string> buttons = {"Fire",
                                        "Reload",
                                        "Fire Mode",
                                        "Jump",
                                        "Crouch",
                                        "Prone",
                                        "Sprint",
                                        "Zoom",
                                        "Lean Left",
                                        "Lean Right",
                                        "Use",
                                        "Toggle Camera",
                                        "Throw Grenade",
                                        "Toggle Deadzone Aiming",
                                        "Melee Attack",
                                        "Toggle Flashlight",
                                        "Holster Weapon",
                                        "Drop Weapon",
                                        "Bullet Time",
                                        "Help",
                                        "Main Menu",
                                        "Pause",
                                        "Select Next Weapon",
                                        "Select Previous Weapon",
                                        "Select Next Grenade",
                                        "Left",
                                        "Right",
                                        "Forward",
                                        "Back"};
    for (int i = 0; i <= 9; ++i)
        buttons.push_back("Select Weapon " + std::to_string(i));
    const std::vector<std::string> axes = {"Joystick Move X",    "Joystick Move Y", "Joystick Look X",
                                           "Joystick Look Y",    "Mouse X",         "Mouse Y",
                                           "Mouse Scroll Wheel", "Xbox R Trigger",  "Xbox L Trigger",
                                           "Xbox Dpad X",        "Xbox Dpad Y"};
    LogCapture log;
    engine.Tick(kDt);
    for (const auto& b : buttons) {
        EXPECT_TRUE(TouchControls::HasButton(b)) << b;
        // The results are ignored. The calls are made because asking for an unknown name logs an
        // error, which the count below would show.
        TouchControls::GetButton(b);
        TouchControls::GetButtonDown(b);
        TouchControls::GetButtonUp(b);
    }
    for (const auto& a : axes) {
        EXPECT_TRUE(TouchControls::HasAxis(a)) << a;
        TouchControls::GetAxis(a);
        TouchControls::GetAxisRaw(a);
    }
    EXPECT_EQ(log.ErrorCount(), 0) << log.Text();

    // A name nothing defines is reported once and reads as released.
    EXPECT_FALSE(TouchControls::GetButton("Fly"));
    EXPECT_FALSE(TouchControls::GetButtonDown("Fly"));
    // Two lookups of the unknown name but one error, so a getter called each frame doesn't flood
    // the log.
    EXPECT_EQ(log.ErrorCount(), 1);
    EXPECT_TRUE(log.Contains("'Fly'"));
}

TEST_F(TouchFixture, KeyboardMouseAndPadMapOntoTheNames) {
    struct Case {
        std::vector<SDL_Event> press, release;
        std::string button;
    };
    const std::vector<Case> cases = {
        {{Key(SDLK_w, true)}, {Key(SDLK_w, false)}, "Forward"},
        {{Key(SDLK_a, true)}, {Key(SDLK_a, false)}, "Left"},
        {{Key(SDLK_s, true)}, {Key(SDLK_s, false)}, "Back"},
        {{Key(SDLK_d, true)}, {Key(SDLK_d, false)}, "Right"},
        {{MouseButton(SDL_BUTTON_LEFT, true)}, {MouseButton(SDL_BUTTON_LEFT, false)}, "Fire"},
        {{MouseButton(SDL_BUTTON_RIGHT, true)}, {MouseButton(SDL_BUTTON_RIGHT, false)}, "Zoom"},
        {{Key(SDLK_r, true)}, {Key(SDLK_r, false)}, "Reload"},
        {{Key(SDLK_SPACE, true)}, {Key(SDLK_SPACE, false)}, "Jump"},
        {{Key(SDLK_c, true)}, {Key(SDLK_c, false)}, "Crouch"},
        {{Key(SDLK_LSHIFT, true)}, {Key(SDLK_LSHIFT, false)}, "Sprint"},
        {{Key(SDLK_3, true)}, {Key(SDLK_3, false)}, "Select Weapon 3"},
    };
    // Each case takes three ticks: the first shows the down edge and the held state, the second
    // only the held state, the third the up edge. The release also leaves nothing pressed for the
    // next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        for (const auto& ev : c.press)
            InputDevices::HandleEvent(ev);
        engine.Tick(kDt);
        EXPECT_TRUE(TouchControls::GetButtonDown(c.button));
        EXPECT_TRUE(TouchControls::GetButton(c.button));
        engine.Tick(kDt);
        EXPECT_TRUE(TouchControls::GetButton(c.button));
        EXPECT_FALSE(TouchControls::GetButtonDown(c.button));
        for (const auto& ev : c.release)
            InputDevices::HandleEvent(ev);
        engine.Tick(kDt);
        EXPECT_TRUE(TouchControls::GetButtonUp(c.button));
        EXPECT_FALSE(TouchControls::GetButton(c.button));
    }
}

TEST_F(TouchFixture, KeyAxesSmoothWhileRawJumps) {
    InputDevices::HandleEvent(Key(SDLK_d, true));
    engine.Tick(kDt);
    EXPECT_FLOAT_EQ(TouchControls::GetAxisRaw("Horizontal"), 1.0f);
    // The raw value jumps to 1 while the smoothed one climbs 3 per second: 0.06 after one tick and
    // 1 after 17, so the 20 further ticks are enough.
    EXPECT_NEAR(TouchControls::GetAxis("Horizontal"), 3.0f * kDt, 1e-5f);
    engine.RunFrames(20, kDt);
    EXPECT_FLOAT_EQ(TouchControls::GetAxis("Horizontal"), 1.0f);
    // Reversing snaps through 0 instead of gliding across.
    InputDevices::HandleEvent(Key(SDLK_d, false));
    InputDevices::HandleEvent(Key(SDLK_a, true));
    engine.Tick(kDt);
    // Gliding would have given 1 - 0.06 = 0.94; the value restarts at 0 instead and takes one step
    // to -0.06.
    EXPECT_NEAR(TouchControls::GetAxis("Horizontal"), -3.0f * kDt, 1e-5f);
    EXPECT_FLOAT_EQ(TouchControls::GetAxisRaw("Horizontal"), -1.0f);
}

TEST_F(TouchFixture, MouseMotionWheelAndPadAxes) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // Mouse counts are scaled by 0.1, so 30 reads as 3, and 10 downward reads as -1 because SDL
    // counts y downward.
    motion.motion.xrel = 30;
    motion.motion.yrel = 10;
    InputDevices::HandleEvent(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // Only the precise field is filled and the whole-step field stays 0, so the -0.1 below shows
    // that the precise one is read.
    wheel.wheel.preciseY = -1;
    InputDevices::HandleEvent(wheel);
    SDL_Event trigger{};
    trigger.type = SDL_CONTROLLERAXISMOTION;
    trigger.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    trigger.caxis.value = 32767;
    InputDevices::HandleEvent(trigger);
    SDL_Event dpad{};
    dpad.type = SDL_CONTROLLERBUTTONDOWN;
    dpad.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    InputDevices::HandleEvent(dpad);
    engine.Tick(kDt);
    EXPECT_FLOAT_EQ(TouchControls::GetAxisRaw("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(TouchControls::GetAxisRaw("Mouse Y"), -1.0f); // moving down looks down
    EXPECT_FLOAT_EQ(TouchControls::GetAxis("Mouse Scroll Wheel"), -0.1f);
    EXPECT_FLOAT_EQ(TouchControls::GetAxisRaw("Xbox R Trigger"), 1.0f);
    EXPECT_FLOAT_EQ(TouchControls::GetAxisRaw("Xbox L Trigger"), 0.0f);
    EXPECT_FLOAT_EQ(TouchControls::GetAxisRaw("Xbox Dpad X"), -1.0f);
    engine.Tick(kDt);
    EXPECT_FLOAT_EQ(TouchControls::GetAxisRaw("Mouse X"), 0.0f); // motion is per frame
}

// The host hands the mouse both to the devices and, as a pointer, to the UI.
TEST_F(TouchFixture, TheMouseOnTheUIIsNotAClick) {
    Place<TouchButton>({0, 0, 100, 100})->button = "Jump";
    // Both routes get the same press before the tick. On its own the device event would report
    // 'Fire', but the pointer lands on a control, so the press is kept from the mouse binding.
    InputDevices::HandleEvent(MouseButton(SDL_BUTTON_LEFT, true, 50, 50));
    Pointer(MousePointerId, Down, {50, 50});
    engine.Tick(kDt);
    EXPECT_TRUE(TouchControls::GetButton("Jump"));
    EXPECT_FALSE(TouchControls::GetButton("Fire"));
    InputDevices::HandleEvent(MouseButton(SDL_BUTTON_LEFT, false, 50, 50));
    Pointer(MousePointerId, Up, {50, 50});
    engine.Tick(kDt);
    // The release is withheld as well, so no up edge appears without a down.
    EXPECT_FALSE(TouchControls::GetButtonUp("Fire"));
    EXPECT_TRUE(TouchControls::GetButtonUp("Jump"));
    // Off the controls the same click fires.
    InputDevices::HandleEvent(MouseButton(SDL_BUTTON_LEFT, true, 600, 400));
    Pointer(MousePointerId, Down, {600, 400});
    engine.Tick(kDt);
    EXPECT_TRUE(TouchControls::GetButtonDown("Fire"));
}

TEST_F(TouchFixture, StickDeadZoneAndReturnToCentre) {
    TouchStick* stick = Place<TouchStick>({100, 400, 200, 200}); // centre (200, 500), radius 100
    // A deflection shorter than this reads as 0. A longer one isn't rescaled: 50 of 100 pixels
    // gives 0.5, where rescaling would give (0.5 - 0.2) / 0.8 = 0.375.
    stick->deadZone = 0.2f;
    struct Case {
        Vector2 at;
        float x, y;
    };
    const std::vector<Case> cases = {
        {{210, 500}, 0, 0},    // 0.1: inside the dead zone
        {{200, 481}, 0, 0},    // 0.19 up
        {{250, 500}, 0.5f, 0}, // beyond it the deflection reads as it is
        {{200, 430}, 0, 0.7f}, // up is positive
        {{500, 500}, 1, 0},    // held to the rim
        {{130, 570}, -0.7f, -0.7f},
    };
    // The finger stays with the stick after leaving its rectangle, as at (500, 500), three radii
    // out and cut to 1. The last point has length 0.99, just inside the rim, so it isn't
    // shortened.
    Pointer(3, Down, {200, 500});
    for (const Case& c : cases) {
        Pointer(3, Move, c.at);
        engine.Tick(kDt);
        EXPECT_NEAR(TouchControls::GetAxis("Joystick Move X"), c.x, 1e-4f) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(TouchControls::GetAxis("Joystick Move Y"), c.y, 1e-4f) << c.at.x << "," << c.at.y;
    }
    Pointer(3, Up, {130, 570});
    engine.Tick(kDt);
    EXPECT_EQ(stick->Value(), Vector2(0, 0));
    EXPECT_FLOAT_EQ(TouchControls::GetAxis("Joystick Move X"), 0.0f);
}

TEST_F(TouchFixture, LookPadGivesTheDragOfEachFrame) {
    TouchPad* pad = Place<TouchPad>({640, 0, 640, 720});
    Pointer(0, Down, {800, 300});
    // A drag of 20 pixels right and 10 up; the factor 0.1 and the flip of y used for the mouse
    // apply here too and give 2 and 1.
    Pointer(0, Move, {820, 290});
    engine.Tick(kDt);
    EXPECT_FLOAT_EQ(TouchControls::GetAxisRaw("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(TouchControls::GetAxisRaw("Mouse Y"), 1.0f);
    engine.Tick(kDt);
    // The finger is still down but hasn't moved: the pad reports movement, not position.
    EXPECT_FLOAT_EQ(TouchControls::GetAxisRaw("Mouse X"), 0.0f);
    EXPECT_EQ(pad->Delta(), Vector2(0, 0));
}

// The wheel's grip is drawn over the HUD, after the UI: a pop-up over the wheel must hide it.
TEST_F(TouchFixture, APopUpOverTheWheelHidesItsGrip) {
    SteeringWheel* wheel = Place<SteeringWheel>({0, 320, 400, 400});
    // The grip is drawn in this colour at full alpha, while the colour set here is half
    // transparent, so searching for alpha 1 picks out the grip.
    wheel->color = Color(0.1f, 0.9f, 0.3f, 0.5f);
    auto gripDrawn = [&] {
        engine.Tick(kDt);
        for (const auto& b : Draw2D::Collect())
            for (const Quad2D& q : b.quads)
                if (q.color == Color(0.1f, 0.9f, 0.3f, 1.0f)) return true;
        return false;
    };
    EXPECT_TRUE(gripDrawn());
    // A dimmed full-screen pop-up drawn after the wheel.
    GameObject* popUp = GameObject::Create("PopUp", &canvas->transform());
    auto* r = popUp->AddComponent<RectTransform>();
    // Anchors at opposite corners with a zero size delta stretch it over the whole canvas.
    r->SetAnchors({0, 0}, {1, 1});
    r->SetSizeDelta({0, 0});
    popUp->AddComponent<Image>()->color = Color(0, 0, 0, 0.6f);
    EXPECT_FALSE(gripDrawn());
    popUp->SetActive(false);
    EXPECT_TRUE(gripDrawn());
}

// The stick's knob follows the finger, drawn with the mark sprite when there is one.
TEST_F(TouchFixture, StickKnobIsTheMarkSpriteOrASquare) {
    TouchStick* stick = Place<TouchStick>({100, 400, 200, 200});
    stick->color = Color(0.9f, 0.7f, 0.1f, 0.5f);
    // Returns a copy of the quad, so the first result can still be compared after later ticks have
    // drawn anew.
    auto knob = [&]() -> std::optional<Quad2D> {
        engine.Tick(kDt);
        for (const auto& b : Draw2D::Collect())
            for (const Quad2D& q : b.quads)
                if (q.color == Color(0.9f, 0.7f, 0.1f, 1.0f)) return q;
        return std::nullopt;
    };
    Pointer(3, Down, {200, 500});
    Pointer(3, Move, {250, 500});
    std::optional<Quad2D> square = knob();
    ASSERT_TRUE(square);
    EXPECT_FALSE(square->texture);
    // The knob is centred on the finger at x = 250 and its side is 0.8 times the radius of 100, so
    // it starts 40 before that point: 250 - 40 = 210 and 500 - 40 = 460.
    EXPECT_EQ(square->rect, (Rect{210, 460, 80, 80})) << "half way right of the centre, 0.8 of the radius";

    std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    // The sprite covers the middle half of the texture, so a knob drawn with the full texture
    // would fail the uv check below.
    stick->markSprite = Sprite::Create(Texture::FromPixels(4, 4, pixels.data(), "knob.png"), {0.25f, 0, 0.5f, 1});
    std::optional<Quad2D> round = knob();
    ASSERT_TRUE(round);
    EXPECT_EQ(round->texture, stick->markSprite->texture);
    EXPECT_EQ(round->uv, (Rect{0.25f, 0, 0.5f, 1}));
    EXPECT_EQ(round->rect, square->rect);
}

TEST_F(TouchFixture, SteeringWheelTurnsClampsAndReturnsAt200DegreesASecond) {
    SteeringWheel* wheel = Place<SteeringWheel>({0, 320, 400, 400});
    // It turns about its pivot: the centre (200, 520).
    auto* layout = wheel->GetComponent<RectTransform>();
    // The helper leaves the pivot in a corner. Changing pivot and position together keeps the
    // wheel on the same pixels but lets it turn about its middle.
    layout->SetPivot({0.5f, 0.5f});
    layout->SetAnchoredPosition({200, -520});
    EXPECT_FLOAT_EQ(wheel->maximumSteeringAngle, 200.0f);
    // A quarter turn clockwise: from the top of the wheel to its right.
    Pointer(0, Down, {200, 420});
    // The turn is summed from move to move: top to upper right is 45 degrees, and on to the right
    // another 45. With a maximum of 200, 90 degrees reads as 0.45 on the axis.
    Pointer(0, Move, {270, 450});
    Pointer(0, Move, {300, 520});
    engine.Tick(kDt);
    EXPECT_NEAR(wheel->GetAngle(), 90.0f, 1e-3f);
    EXPECT_NEAR(wheel->GetHorizontalAxis(), 0.45f, 1e-4f);
    // Held, it stays where it was turned.
    engine.Tick(kDt);
    EXPECT_NEAR(wheel->GetAngle(), 90.0f, 1e-3f);
    // On round past the stop: it holds at the maximum.
    for (Vector2 p : {Vector2(200, 620), Vector2(100, 520), Vector2(200, 420), Vector2(300, 520)})
        Pointer(0, Move, p);
    // Four more quarter turns would make 450 degrees. Moving in quarters keeps the direction
    // clear, since a jump of half a turn could be read either way.
    engine.Tick(kDt);
    EXPECT_FLOAT_EQ(wheel->GetAngle(), 200.0f);
    EXPECT_FLOAT_EQ(wheel->GetHorizontalAxis(), 1.0f);

    // Released: back toward the centre at 200 degrees per second, then still at 0.
    Pointer(0, Up, {300, 520});
    // The return starts in the tick that sees the release, so the angle is already 200 - 4 = 196.
    engine.Tick(kDt);
    EXPECT_NEAR(wheel->GetAngle(), 200.0f - 200.0f * kDt, 1e-3f);
    engine.RunFrames(9, kDt);
    EXPECT_NEAR(wheel->GetAngle(), 200.0f - 2000.0f * kDt, 1e-3f);
    // After ten ticks 160 degrees are left, and 60 more could cover 240, so this shows that the
    // wheel stops at 0 and doesn't swing past.
    engine.RunFrames(60, kDt);
    EXPECT_FLOAT_EQ(wheel->GetAngle(), 0.0f);
    EXPECT_FLOAT_EQ(wheel->GetHorizontalAxis(), 0.0f);

    // Counter-clockwise steers left, clamped the same way.
    wheel->SetAngle(-500.0f);
    EXPECT_FLOAT_EQ(wheel->GetHorizontalAxis(), -1.0f);
    wheel->maximumSteeringAngle = 0.0f;
    // The axis is the angle over the maximum, and a maximum of 0 must give 0 instead of a division
    // by zero.
    EXPECT_FLOAT_EQ(wheel->GetHorizontalAxis(), 0.0f);
}

TEST_F(TouchFixture, AuthoredBindingsReplaceStandardOnes) {
    EXPECT_TRUE(TouchControls::HasButton("Reload"));
    // Switching the object off and on again around the change makes the new bindings take effect.
    controls->gameObject().SetActive(false);
    controls->buttons = {{"Reload", {"T"}, {}}, {"Honk", {"K"}, {}}};
    controls->gameObject().SetActive(true);
    EXPECT_TRUE(TouchControls::HasButton("Honk"));
    InputDevices::HandleEvent(Key(SDLK_r, true));
    InputDevices::HandleEvent(Key(SDLK_k, true));
    engine.Tick(kDt);
    // The authored 'Reload' on T takes the place of the standard one instead of adding to it, so R
    // no longer works.
    EXPECT_FALSE(TouchControls::GetButton("Reload"));
    EXPECT_TRUE(TouchControls::GetButton("Honk"));
    InputDevices::HandleEvent(Key(SDLK_t, true));
    engine.Tick(kDt);
    EXPECT_TRUE(TouchControls::GetButton("Reload"));

    // Without the standard set only what is authored resolves.
    controls->useStandardSet = false;
    // The field was changed while the component stayed active, so the system is marked dirty to
    // have the set rebuilt. The lookups below work without a tick.
    TouchSystem::Get().SetDirty();
    EXPECT_FALSE(TouchControls::HasButton("Jump"));
    EXPECT_TRUE(TouchControls::HasButton("Honk"));
}

TEST_F(TouchFixture, BadBindingNamesAreReported) {
    LogCapture log;
    GameObject* o = GameObject::Create("Hud");
    // Kept inactive until the bindings are filled in, so they are complete when activation checks
    // them.
    o->SetActive(false);
    auto* hud = o->AddComponent<TouchControls>();
    hud->buttons = {{"Jump", {"Spacebar"}, {"Triangle"}}};
    hud->axes = {AxisBinding{"Steer", {}, {}, "Wheel"}};
    o->SetActive(true);
    // One error each for the key 'Spacebar', the pad button 'Triangle' and the axis 'Wheel'. The
    // log also names the object, so a bad entry can be traced to where it was authored.
    EXPECT_EQ(log.ErrorCount(), 3) << log.Text();
    EXPECT_TRUE(log.Contains("'Spacebar'"));
    EXPECT_TRUE(log.Contains("Hud"));
}
