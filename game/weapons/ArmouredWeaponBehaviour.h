#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <memory>

namespace engine {
class AudioClip;
}

namespace game {

// The weapon the on-foot player holds. For now it carries what the player's vitals, movement and
// sights read from the current weapon (its hand positions, fields of view, sway, block and timing
// state); firing, ammunition and reloading come with the weapons themselves.
class ArmouredWeaponBehaviour : public engine::Behaviour {
    CONVOY_COMPONENT(ArmouredWeaponBehaviour, engine::Behaviour)
public:
    // An empty-hands slot.
    bool unarmed = false;

    // Gun placement and sway, read by the sights.
    float weaponUnzoomXPosition = -0.02f;
    float weaponUnzoomYPosition = 0.0127f;
    float weaponUnzoomZPosition = 0.0f;
    float weaponZoomXPosition = -0.07f;
    float weaponZoomYPosition = 0.032f;
    float weaponZoomZPosition = 0.0f;
    float weaponBackstabXPosition = -0.07f;
    float weaponBackstabYPosition = 0.032f;
    float weaponBackstabZPosition = 0.0f;
    float crouchWalkYPosition = -0.01f;
    float weaponCrouchYPosition = -0.005f;
    float weaponWalkYPosition = -0.008f;
    float weaponSprintXPosition = 0.075f;
    float weaponSprintYPosition = 0.0075f;
    float weaponSprintZPosition = 0.0f;
    float zoomFOV = 55.0f;
    float zoomFOVDz = 53.0f;
    float sprintBobAmountX = 1.0f;
    float walkBobAmountX = 1.0f;
    float pivotBob = 2.0f;
    float strafeSideUnzoom = 0.5f;
    float strafeSideZoom = 0.2f;
    float strafeSideSprint = 0.2f;
    float kickBackAmtUnzoom = -0.025f;
    float kickBackAmtZoom = -0.0175f;
    float pullBackAmt = 0.0f;
    float fireHoldMult = 0.0f;
    float idleSwayAmt = 1.0f;
    float swimIdleSwayAmt = 1.0f;
    float zoomIdleSwayAmt = 1.0f;
    bool shootFromBlock = false;
    float readyTime = 0.6f;
    bool PistolSprintAnim = false;

    // Aiming and blocking, read by the vitals and the movement.
    bool canZoom = true;
    bool canJumpZoom = false;
    bool zoomIsBlock = false;
    bool onlyBlockMelee = false;
    bool hitCancelsBlock = true;
    float blockDefenseAmt = 0.5f;
    float blockCoverage = 0.45f;
    std::shared_ptr<engine::AudioClip> blockSound;
    bool showAimingCrosshair = true;
    bool showZoomedCrosshair = false;

    // Firing, reload and melee state that the player reads.
    float fireRate = 0.097f;
    float shootStartTime = -16.0f;
    bool shooting = false;
    float meleeSwingDelay = 0.0f;
    bool meleeActive = false;
    float reloadLastTime = 1.2f;
    float reloadLastStartTime = 0.0f;
    bool lastReload = false;
    // Along the camera's forward; the player's use ray follows it.
    engine::Vector3 weaponLookDirection{0.0f, 0.0f, 1.0f};

    // Whether a reload starts; a weapon without a clip never reloads.
    bool CheckForReload();

    static void Reflect(engine::TypeBuilder<ArmouredWeaponBehaviour>& t);
};

} // namespace game
