#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "kits/fps/LookInput.h"

namespace game {

// The input mapping of a first-person player: every frame it turns the touch controls (and the
// keyboard, mouse and game controller they also serve) into the flags and axes the player's
// components read. ArmouredInputControl serves the game's own on-foot player, InputControl the
// kit's player; they differ only in whose restart they obey and where crouching comes from.
class FirstPersonInput : public engine::Behaviour, public kits::fps::LookInput {
    CONVOY_COMPONENT(FirstPersonInput, engine::Behaviour)
public:
    bool fireHold = false, firePress = false, reloadPress = false, fireModePress = false;
    bool jumpHold = false, jumpPress = false, crouchHold = false, proneHold = false, sprintHold = false;
    bool zoomHold = false, zoomPress = false, leanLeftHold = false, leanRightHold = false;
    bool useHold = false, usePress = false, usePressUp = false;
    bool toggleCameraHold = false, toggleCameraDown = false, grenadeHold = false, deadzonePress = false;
    bool meleePress = false, flashlightPress = false, holsterPress = false, dropPress = false;
    bool bulletTimePress = false;
    // No control writes these.
    bool moveHold = false, movePress = false, throwHold = false;
    bool helpPress = false, menuPress = false, pausePress = false;
    bool selectNextPress = false, selectPrevPress = false, selectGrenPress = false;
    bool selectWeap1Press = false, selectWeap2Press = false, selectWeap3Press = false, selectWeap4Press = false,
         selectWeap5Press = false, selectWeap6Press = false, selectWeap7Press = false, selectWeap8Press = false,
         selectWeap9Press = false, selectWeap0Press = false;
    float mouseWheel = 0.0f;
    bool leftHold = false, rightHold = false, forwardHold = false, backHold = false;
    float moveXButton = 0.0f, moveYButton = 0.0f;
    float deadzone = 0.15f;
    engine::Vector2 moveInput, lookInput;
    float moveX = 0.0f, moveY = 0.0f;
    float lookX = 0.0f, lookY = 0.0f;
    bool xboxDpadLeftHold = false, xboxDpadRightHold = false, xboxDpadUpHold = false, xboxDpadDownHold = false;
    bool xboxDpadLeftPress = false, xboxDpadRightPress = false, xboxDpadUpPress = false,
         xboxDpadDownPress = false;
    bool xbdpLstate = false, xbdpRstate = false, xbdpUstate = false, xbdpDstate = false;

    // The look rate a stick deflection gives: it grows with the square of the deflection and is
    // scaled to a step of 1/60 s.
    static float AccelerateInput(float input);
    // A stick through the radial dead zone: nothing inside it, then rescaled so the edge reads 1.
    static engine::Vector2 DeadZone(engine::Vector2 stick, float deadzone);

    float LookX() const override { return lookX; }
    float LookY() const override { return lookY; }

    void Update() override;

    static void Reflect(engine::TypeBuilder<FirstPersonInput>& t);

protected:
    // The player this mapping serves is missing or restarting: input freezes.
    virtual bool Frozen() const = 0;
    // This frame's crouch flag.
    virtual bool ReadCrouch() const = 0;
};

} // namespace game
