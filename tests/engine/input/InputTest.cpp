/*
 * Tests input at two levels. Device tests build SDL events by hand and pass them to HandleEvent;
 * the following Tick turns them into the held state, the down and up edges, and the per-frame
 * deltas that the getters return. The named-value tests set axes and buttons from script and from
 * a feeder that runs during the tick, and check how the two combine. No window or real device is
 * needed, but an Engine must exist, and events or values have to be given before the Tick that
 * should show them.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"
#include "engine/input/InputDevices.h"
#include "engine/input/InputSystem.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr double kDt = 1.0 / 50.0;

// Does not mark repeats, so a second press of a held key must be recognised from the state already
// kept.
SDL_Event Key(SDL_Keycode sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event MouseButton(uint8_t button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, so the pixel values tests
// expect depend on the screen size set. The finger id can be any number SDL chooses.
SDL_Event Finger(uint32_t type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The pad is SDL's instance id, not an index from 0. Sticks report -32768 to 32767, with up
// negative on the Y axes.
SDL_Event PadAxis(SDL_JoystickID pad, SDL_GameControllerAxis axis, int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<uint8_t>(axis);
    e.caxis.value = value;
    return e;
}

SDL_Event PadButton(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<uint8_t>(button);
    return e;
}

// One row of the key test: what arrives, then the three answers expected after the tick.
struct Frame {
    std::vector<SDL_Event> events; // handed in before the frame
    bool held, down, up;
};

} // namespace

// What arrives before a frame shows in that frame; edges last exactly one frame.
TEST(InputDevices, KeyEdgesFallOnTheRightFrames) {
    Engine e;
    const std::vector<Frame> frames = {
        {{Key(SDLK_r, true)}, true, true, false},
        {{}, true, false, false},
        {{Key(SDLK_r, true)}, true, false, false}, // a repeat of a held key is no new press
        {{Key(SDLK_r, false)}, false, false, true},
        {{}, false, false, false},
        {{Key(SDLK_r, true), Key(SDLK_r, false)}, false, true, true}, // a tap inside one frame
        {{}, false, false, false},
    };
    // The engine and its key state carry over from row to row, so the rows must stay in order. In
    // the tap row both events come before one tick: the key ends up released, yet both edges must
    // show.
    for (size_t i = 0; i < frames.size(); ++i) {
        for (const auto& ev : frames[i].events)
            InputDevices::HandleEvent(ev);
        e.Tick(kDt);
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(InputDevices::GetKey(KeyCode::R), frames[i].held);
        EXPECT_EQ(InputDevices::GetKeyDown(KeyCode::R), frames[i].down);
        EXPECT_EQ(InputDevices::GetKeyUp(KeyCode::R), frames[i].up);
        // A key that got no event must stay unaffected throughout.
        EXPECT_FALSE(InputDevices::GetKey(KeyCode::T));
    }
}

TEST(InputDevices, KeyNamesRoundTrip) {
    // Casting each number from 1 up to the count relies on the key codes being contiguous: a gap
    // would have no name to bring back the same code.
    for (int i = 1; i < KeyCodeCount; ++i) {
        auto k = static_cast<KeyCode>(i);
        EXPECT_EQ(KeyCodeFromName(KeyCodeName(k)), k) << KeyCodeName(k);
    }
    EXPECT_FALSE(KeyCodeFromName("Shiftt"));
    EXPECT_EQ(KeyCodeFromSdl(SDLK_LSHIFT), KeyCode::LeftShift);
    EXPECT_EQ(KeyCodeFromSdl(SDLK_7), KeyCode::Alpha7);
    // A key that SDL knows but the engine has no code for maps to None.
    EXPECT_EQ(KeyCodeFromSdl(SDLK_F13), KeyCode::None);
}

// The engine numbers the right button 1, unlike SDL, and also shows it as the key Mouse1. The
// position comes from the later motion event, (15, 18), not from the press at (10, 20).
TEST(InputDevices, MouseButtonsMotionAndWheel) {
    Engine e;
    InputDevices::HandleEvent(MouseButton(SDL_BUTTON_RIGHT, true, 10, 20));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 15;
    motion.motion.y = 18;
    motion.motion.xrel = 5;
    motion.motion.yrel = -2;
    InputDevices::HandleEvent(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 2;
    InputDevices::HandleEvent(wheel);
    e.Tick(kDt);
    EXPECT_TRUE(InputDevices::GetMouseButton(1));
    EXPECT_TRUE(InputDevices::GetMouseButtonDown(1));
    EXPECT_TRUE(InputDevices::GetKey(KeyCode::Mouse1));
    EXPECT_FALSE(InputDevices::GetMouseButton(0));
    EXPECT_EQ(InputDevices::MousePosition(), Vector2(15, 18));
    EXPECT_EQ(InputDevices::MouseDelta(), Vector2(5, -2));
    EXPECT_EQ(InputDevices::MouseScrollDelta().y, 2.0f);
    // Only the right button went down: the mouse is a pointer only through its left button.
    EXPECT_TRUE(InputDevices::PointerSamples().empty());
    // A tick without events clears the motion, the wheel and the edge, which describe one frame
    // only.
    e.Tick(kDt);
    EXPECT_EQ(InputDevices::MouseDelta(), Vector2(0, 0));
    EXPECT_EQ(InputDevices::MouseScrollDelta().y, 0.0f);
    EXPECT_FALSE(InputDevices::GetMouseButtonDown(1));

    InputDevices::HandleEvent(MouseButton(SDL_BUTTON_LEFT, true, 100, 200));
    InputDevices::HandleEvent(MouseButton(SDL_BUTTON_LEFT, false, 110, 200));
    e.Tick(kDt);
    const auto& p = InputDevices::PointerSamples();
    // A press and release within one frame stay two samples in order of arrival, each with its own
    // position, so a quick click is not lost.
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].pointerId, MousePointerId);
    EXPECT_EQ(p[0].phase, PointerPhase::Down);
    EXPECT_EQ(p[1].phase, PointerPhase::Up);
    EXPECT_EQ(p[1].position, Vector2(110, 200));
}

// Fingers get the lowest free id whatever SDL calls them: 9001 becomes 0 and 42 becomes 1.
// Positions scale with the screen, so (0.5, 0.5) on 1000 by 500 is (500, 250).
TEST(InputDevices, FingersGetSmallIdsAndPhases) {
    Engine e;
    InputDevices::SetScreenSize({1000, 500});
    InputDevices::HandleEvent(Finger(SDL_FINGERDOWN, 9001, 0.1f, 0.2f));
    InputDevices::HandleEvent(Finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f));
    e.Tick(kDt);
    ASSERT_EQ(InputDevices::TouchCount(), 2);
    EXPECT_EQ(InputDevices::GetTouch(0).fingerId, 0);
    EXPECT_EQ(InputDevices::GetTouch(1).fingerId, 1);
    EXPECT_EQ(InputDevices::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_NEAR(InputDevices::GetTouch(1).position.x, 500.0f, 1e-3f);
    EXPECT_NEAR(InputDevices::GetTouch(1).position.y, 250.0f, 1e-3f);

    InputDevices::HandleEvent(Finger(SDL_FINGERMOTION, 42, 0.6f, 0.5f));
    InputDevices::HandleEvent(Finger(SDL_FINGERUP, 9001, 0.1f, 0.2f));
    e.Tick(kDt);
    // The lifted finger stays listed for this one frame, so that code reading touches can see it
    // end. The other moved 0.1 of a 1000 pixel width, hence 100.
    ASSERT_EQ(InputDevices::TouchCount(), 2);
    EXPECT_EQ(InputDevices::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(InputDevices::GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_NEAR(InputDevices::GetTouch(1).deltaPosition.x, 100.0f, 1e-3f);

    // The lifted finger's id is free again for the next finger.
    InputDevices::HandleEvent(Finger(SDL_FINGERDOWN, 7, 0.9f, 0.9f));
    e.Tick(kDt);
    ASSERT_EQ(InputDevices::TouchCount(), 2);
    // An index is not an id: once 9001 is gone, finger 42 moves to index 0 but keeps id 1, and the
    // new finger takes the freed id 0 at index 1.
    EXPECT_EQ(InputDevices::GetTouch(0).fingerId, 1);
    EXPECT_EQ(InputDevices::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(InputDevices::GetTouch(1).fingerId, 0);
    EXPECT_EQ(InputDevices::GetTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(InputDevices::GetTouch(5).fingerId, 0); // out of range: a default touch, no crash
}

// The getters take no pad, so values from pads 3 and 4 are read through the same calls. An event
// from an unknown pad is enough to count it.
TEST(InputDevices, GamepadSticksReadUpPositiveAndButtonsHaveEdges) {
    Engine e;
    InputDevices::HandleEvent(PadAxis(3, SDL_CONTROLLER_AXIS_LEFTY, -32768));
    InputDevices::HandleEvent(PadAxis(3, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384));
    InputDevices::HandleEvent(PadAxis(4, SDL_CONTROLLER_AXIS_LEFTX, 8000));
    InputDevices::HandleEvent(PadButton(4, SDL_CONTROLLER_BUTTON_A, true));
    e.Tick(kDt);
    EXPECT_EQ(InputDevices::GamepadCount(), 2);
    // The sign is flipped so that up is positive, and the result must be exactly 1 although 32768
    // / 32767 is slightly more.
    EXPECT_FLOAT_EQ(InputDevices::GetGamepadAxis(GamepadAxis::LeftY), 1.0f);
    EXPECT_NEAR(InputDevices::GetGamepadAxis(GamepadAxis::RightTrigger), 0.5f, 1e-3f);
    // About 0.244, passed on in proportion: no dead zone swallows a small tilt.
    EXPECT_NEAR(InputDevices::GetGamepadAxis(GamepadAxis::LeftX), 8000.0f / 32767.0f, 1e-4f);
    EXPECT_TRUE(InputDevices::GetGamepadButtonDown(GamepadButton::A));
    e.Tick(kDt);
    EXPECT_TRUE(InputDevices::GetGamepadButton(GamepadButton::A));
    EXPECT_FALSE(InputDevices::GetGamepadButtonDown(GamepadButton::A));

    // Unplugging a controller lets go of what it held.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 4;
    InputDevices::HandleEvent(removed);
    e.Tick(kDt);
    EXPECT_EQ(InputDevices::GamepadCount(), 1);
    // No button-up event was sent, so the release and its edge must come from the removal itself.
    EXPECT_FALSE(InputDevices::GetGamepadButton(GamepadButton::A));
    EXPECT_TRUE(InputDevices::GetGamepadButtonUp(GamepadButton::A));
    EXPECT_FLOAT_EQ(InputDevices::GetGamepadAxis(GamepadAxis::LeftX), 0.0f);
}

// Held arrow keys move the tilt by KeyTiltRate per second up to a limit of 1. Thirty frames are
// 0.6 s, so going from 1 to -1 in that time takes a rate of at least about 3.4 per second.
TEST(InputDevices, ArrowKeysTiltWithoutAnAccelerometer) {
    Engine e;
    EXPECT_FLOAT_EQ(InputDevices::Acceleration().x, 0.0f);
    InputDevices::HandleEvent(Key(SDLK_RIGHT, true));
    e.Tick(kDt);
    EXPECT_NEAR(InputDevices::Acceleration().x, InputDevices::KeyTiltRate * kDt, 1e-4f);
    e.RunFrames(30, kDt);
    EXPECT_FLOAT_EQ(InputDevices::Acceleration().x, 1.0f);
    InputDevices::HandleEvent(Key(SDLK_RIGHT, false));
    InputDevices::HandleEvent(Key(SDLK_LEFT, true));
    e.RunFrames(30, kDt);
    EXPECT_FLOAT_EQ(InputDevices::Acceleration().x, -1.0f);

    // A simulated value shows at once, without a tick, and overrides the key tilt until it is
    // cleared with nullopt.
    InputDevices::SimulateAcceleration(Vector3(0.25f, 0, -1));
    EXPECT_FLOAT_EQ(InputDevices::Acceleration().x, 0.25f);
    InputDevices::SimulateAcceleration(std::nullopt);

    // A real reading takes over from the keys: gravity's pull, in units of g.
    SDL_Event s{};
    s.type = SDL_SENSORUPDATE;
    // SDL reports the push against gravity in m/s², so the engine negates it and divides by
    // standard gravity: -0.5 g becomes 0.5, and 1 g on z becomes -1.
    s.sensor.data[0] = -SDL_STANDARD_GRAVITY * 0.5f;
    s.sensor.data[2] = SDL_STANDARD_GRAVITY;
    InputDevices::HandleEvent(s);
    e.Tick(kDt);
    EXPECT_TRUE(InputDevices::HasAccelerometer());
    EXPECT_NEAR(InputDevices::Acceleration().x, 0.5f, 1e-4f);
    EXPECT_NEAR(InputDevices::Acceleration().z, -1.0f, 1e-4f);
}

// Frames run without the devices ever being started; the getters must still answer with empty
// values.
TEST(InputDevices, HeadlessHasNoDevices) {
    Engine e;
    e.RunFrames(3);
    EXPECT_FALSE(InputDevices::Started());
    EXPECT_EQ(InputDevices::GamepadCount(), 0);
    EXPECT_EQ(InputDevices::TouchCount(), 0);
    EXPECT_FALSE(InputDevices::AnyKey());
}

// Named values: scripts, devices and controls feed the same names.
TEST(Input, ScriptedAndFedValuesCombine) {
    Engine e;
    float fedAxis = 0.0f;
    bool fedButton = false;
    // The feeder reads both locals by reference when it runs, so a change made before a Tick takes
    // effect in that frame.
    InputSystem::Get().AddFeeder([&] {
        Input::FeedAxis("Horizontal", fedAxis, fedAxis * 2.0f);
        Input::FeedButton("Fire", fedButton);
    });
    struct Case {
        float scripted, fed, axis;
    };
    // The value farther from zero wins: -0.8 beats 0.5, and 0.5 beats 0.2. At equal distance, -1
    // against 1, the scripted value is kept.
    for (const Case& c : {Case{0.5f, -0.8f, -0.8f}, Case{0.5f, 0.2f, 0.5f}, Case{-1.0f, 1.0f, -1.0f}}) {
        Input::SetAxis("Horizontal", c.scripted);
        fedAxis = c.fed;
        e.Tick(kDt);
        EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), c.axis) << c.scripted << " / " << c.fed;
    }
    // Scripted values last until changed, so the -1 from the last case would otherwise still beat
    // the fed 0.7.
    Input::ClearScripted();
    fedAxis = 0.7f;
    e.Tick(kDt);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.7f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.4f); // fed values are not clamped

    // Held by either source; the edges follow the two together.
    struct Step {
        int scripted; // -1: leave
        bool fed, held, down, up;
    };
    // In the third step script lets go while the feeder still holds, so there is no up edge; it
    // comes in the fourth, when the feeder lets go too. The last two steps press and release
    // through the feeder alone.
    const std::vector<Step> steps = {
        {1, false, true, true, false},   {-1, true, true, false, false}, {0, true, true, false, false},
        {-1, false, false, false, true}, {-1, true, true, true, false},  {-1, false, false, false, true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].scripted >= 0) Input::SetButton("Fire", steps[i].scripted == 1);
        fedButton = steps[i].fed;
        e.Tick(kDt);
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(Input::GetButton("Fire"), steps[i].held);
        EXPECT_EQ(Input::GetButtonDown("Fire"), steps[i].down);
        EXPECT_EQ(Input::GetButtonUp("Fire"), steps[i].up);
    }
}

// Both calls come before the tick, so the final state is released, but the frame must still report
// the press. The second tick shows that the edges do not linger.
TEST(Input, ScriptedTapShowsDownAndUpInOneFrame) {
    Engine e;
    Input::SetButton("Jump", true);
    Input::SetButton("Jump", false);
    e.Tick(kDt);
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    EXPECT_FALSE(Input::GetButton("Jump"));
    e.Tick(kDt);
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    EXPECT_FALSE(Input::GetButtonUp("Jump"));
}

// The inner block ends the first engine. The reads after it have none to ask, and the button set
// in between must not turn up in the next engine.
TEST(Input, EachEngineStartsClean) {
    {
        Engine e;
        Input::SetAxis("Vertical", 1.0f);
        e.Tick(kDt);
        EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);
    }
    // No engine: reads are 0, writes go nowhere.
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
    Input::SetButton("Fire", true);
    Input::ClearScripted();
    Engine e;
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
    EXPECT_FALSE(Input::GetButton("Fire"));
}
