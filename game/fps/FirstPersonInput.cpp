/*
 * Turns the polled state of the touch controls into plain fields that other components read. Each
 * Update first asks the derived class, through Frozen, whether input is allowed, then merges
 * buttons and sticks into move and look axes, derives d-pad presses from an axis, and copies the
 * remaining buttons. The merge depends on order: button directions and dead-zoned sticks have to
 * be stored before moveX, moveY, lookX and lookY are computed from them. The d-pad latches are the
 * state carried from one frame to the next to tell a new press from a held one.
 */
#include "game/fps/FirstPersonInput.h"

#include "engine/core/Time.h"
#include "engine/serialize/Fields.h"
#include "kits/touch/TouchControls.h"

#include <cmath>
#include <string>

namespace game {

namespace {

using Touch = kits::touch::TouchControls;

engine::Vector2 Stick(const char* x, const char* y) { return {Touch::GetAxis(x), Touch::GetAxis(y)}; }

// Opposite buttons held together cancel out to 0 instead of one side winning.
float Buttons(bool plus, bool minus) { return plus && !minus ? 1.0f : (minus && !plus ? -1.0f : 0.0f); }

// One d-pad direction pair: held flags, first-frame presses and their latches.
void Dpad(float axis, bool& lowHold, bool& highHold, bool& lowPress, bool& highPress, bool& lowLatch,
          bool& highLatch) {
    // Clearing both flags on entry limits a press to a single call.
    lowPress = highPress = false;
    if (axis > 0.0f) {
        highHold = true;
        lowHold = false;
        // Releasing the opposite latch here lets a direct swing from one side to the other count
        // as a new press, even if the axis is never read at 0.
        lowLatch = false;
        // The latch stays set while the direction is held, so axis readings of 0, 1, 1, 0, 1 give
        // highPress false, true, false, false, true.
        if (!highLatch) highPress = highLatch = true;
    } else if (axis < 0.0f) {
        lowHold = true;
        highHold = false;
        highLatch = false;
        if (!lowLatch) lowPress = lowLatch = true;
    } else {
        lowHold = highHold = false;
        lowLatch = highLatch = false;
    }
}

} // namespace

// Multiplying by the absolute value squares the size but keeps the sign: at a frame time of 1/60
// s, -0.5 gives -0.25.
float FirstPersonInput::AccelerateInput(float input) {
    return input * std::fabs(input) * engine::Time::SmoothDeltaTime() * 60.0f;
}

engine::Vector2 FirstPersonInput::DeadZone(engine::Vector2 v, float dz) {
    const float m = v.Magnitude();
    // A zero stick and a dead zone of 1 or more both read as no deflection rather than NaN.
    if (!(m >= dz) || !(m > 0.0f) || !(dz < 1.0f)) return {};
    // Scales the unit direction by the rescaled length, so the angle of the stick is kept. With a
    // dead zone of 0.15, a length of 0.575 becomes 0.425 / 0.85 = 0.5.
    return v * (1.0f / m) * ((m - dz) / (1.0f - dz));
}

void FirstPersonInput::Update() {
    // While frozen, only fireHold is cleared; the other fields keep the values of the last frame
    // that was read.
    if (Frozen()) {
        fireHold = false;
        return;
    }
    leftHold = Touch::GetButton("Left");
    rightHold = Touch::GetButton("Right");
    forwardHold = Touch::GetButton("Forward");
    backHold = Touch::GetButton("Back");
    moveXButton = Buttons(rightHold, leftHold);
    moveYButton = Buttons(forwardHold, backHold);

    moveInput = DeadZone(Stick("Joystick Move X", "Joystick Move Y"), deadzone);
    lookInput = DeadZone(Stick("Joystick Look X", "Joystick Look Y"), deadzone);
    // Button and stick add up, so the sum needs a limit: a held button with the stick at 0.6 would
    // give 1.6 and is cut to 1.
    moveX = engine::Mathf::Clamp(moveXButton + moveInput.x, -1.0f, 1.0f);
    moveY = engine::Mathf::Clamp(moveYButton + moveInput.y, -1.0f, 1.0f);
    // The raw axis is added unscaled, while the stick is a rate and is multiplied by the frame
    // time. The sum is not clamped.
    lookX = Touch::GetAxisRaw("Mouse X") + AccelerateInput(lookInput.x);
    lookY = Touch::GetAxisRaw("Mouse Y") + AccelerateInput(lookInput.y);

    fireHold = Touch::GetAxisRaw("Xbox R Trigger") > 0.1f || Touch::GetButton("Fire");
    zoomHold = Touch::GetAxisRaw("Xbox L Trigger") > 0.1f || Touch::GetButton("Zoom");

    // The low side is the negative end of the axis, so left and down come first in each pair of
    // arguments.
    Dpad(Touch::GetAxisRaw("Xbox Dpad X"), xboxDpadLeftHold, xboxDpadRightHold, xboxDpadLeftPress,
         xboxDpadRightPress, xbdpLstate, xbdpRstate);
    Dpad(Touch::GetAxisRaw("Xbox Dpad Y"), xboxDpadDownHold, xboxDpadUpHold, xboxDpadDownPress, xboxDpadUpPress,
         xbdpDstate, xbdpUstate);

    mouseWheel = Touch::GetAxis("Mouse Scroll Wheel");
    firePress = Touch::GetButtonDown("Fire");
    reloadPress = Touch::GetButtonDown("Reload");
    fireModePress = Touch::GetButtonDown("Fire Mode");
    jumpHold = Touch::GetButton("Jump");
    jumpPress = Touch::GetButtonDown("Jump");
    // The derived class chooses the source. InputControl returns crouchHold itself, so there this
    // assignment keeps what its trigger handlers last set.
    crouchHold = ReadCrouch();
    proneHold = Touch::GetButton("Prone");
    sprintHold = Touch::GetButton("Sprint");
    zoomPress = Touch::GetButtonDown("Zoom");
    leanLeftHold = Touch::GetButton("Lean Left");
    leanRightHold = Touch::GetButton("Lean Right");
    useHold = Touch::GetButton("Use");
    usePress = Touch::GetButtonDown("Use");
    usePressUp = Touch::GetButtonUp("Use");
    toggleCameraHold = Touch::GetButton("Toggle Camera");
    toggleCameraDown = Touch::GetButtonDown("Toggle Camera");
    grenadeHold = Touch::GetButton("Throw Grenade");
    deadzonePress = Touch::GetButtonDown("Toggle Deadzone Aiming");
    meleePress = Touch::GetButtonDown("Melee Attack");
    flashlightPress = Touch::GetButtonDown("Toggle Flashlight");
    holsterPress = Touch::GetButtonDown("Holster Weapon");
    dropPress = Touch::GetButtonDown("Drop Weapon");
    bulletTimePress = Touch::GetButtonDown("Bullet Time");
    helpPress = Touch::GetButtonDown("Help");
    menuPress = Touch::GetButtonDown("Main Menu");
    pausePress = Touch::GetButtonDown("Pause");
    selectNextPress = Touch::GetButtonDown("Select Next Weapon");
    selectPrevPress = Touch::GetButtonDown("Select Previous Weapon");
    selectGrenPress = Touch::GetButtonDown("Select Next Grenade");
    // The order matters: entry i must be the field for weapon i, because the loop builds the
    // control name from the same index.
    bool* weapons[10] = {&selectWeap0Press, &selectWeap1Press, &selectWeap2Press, &selectWeap3Press,
                         &selectWeap4Press, &selectWeap5Press, &selectWeap6Press, &selectWeap7Press,
                         &selectWeap8Press, &selectWeap9Press};
    for (int i = 0; i < 10; ++i)
        *weapons[i] = Touch::GetButtonDown("Select Weapon " + std::to_string(i));
}

void FirstPersonInput::Reflect(engine::TypeBuilder<FirstPersonInput>& t) {
    t.Field("deadzone", &FirstPersonInput::deadzone);
}

} // namespace game
