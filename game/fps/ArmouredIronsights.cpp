/*
 * Moves the held gun and the camera's field of view between hip, sprint, crouch and aim poses.
 * Update first eases the current position and field of view towards targets set earlier, then
 * works out new targets, so a change of pose shows from the next frame on. Within a frame
 * PostureOffsets must run before Pose, which adds those offsets into the target position and may
 * replace the field of view. The helpers share the weapon, walker and player links, which Update
 * checks before calling them.
 */
#include "game/fps/ArmouredIronsights.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/serialize/Fields.h"
#include "game/fps/ArmouredGunController.h"
#include "game/fps/ArmouredInputControl.h"
#include "game/fps/ArmouredRigidbody.h"
#include "game/missions/GameController.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "kits/fps/WeaponPivot.h"

#include <cmath>

namespace game {

CONVOY_REGISTER(ArmouredIronsights)

void ArmouredIronsights::Reflect(engine::TypeBuilder<ArmouredIronsights>& t) {
    using S = ArmouredIronsights;
    t.Field("playerObj", &S::playerObj);
    t.Field("WeaponBehaviorComponent", &S::WeaponBehaviorComponent);
    t.Field("WeaponPivotComponent", &S::WeaponPivotComponent);
    t.Field("gunObj", &S::gunObj);
    t.Field("gun", &S::gun);
    t.Field("pivot", &S::pivot);
    t.Field("WeapCameraObj", &S::WeapCameraObj);
    t.Field("zoomMode", &S::zoomMode);
    t.Field("dzAiming", &S::dzAiming);
    t.Field("defaultFov", &S::defaultFov);
    t.Field("sprintFov", &S::sprintFov);
    t.Field("weaponCamFovDiff", &S::weaponCamFovDiff);
    t.Field("gunup", &S::gunup);
    t.Field("side", &S::side);
    t.Field("raise", &S::raise);
    t.Field("gunPosSide", &S::gunPosSide);
    t.Field("gunPosUp", &S::gunPosUp);
    t.Field("gunPosBack", &S::gunPosBack);
    t.Field("jumpAmt", &S::jumpAmt);
    t.Field("sightsUpSnd", &S::sightsUpSnd);
    t.Field("sightsDownSnd", &S::sightsDownSnd);
}

void ArmouredIronsights::Start() {
    if (engine::GameObject* player = playerObj) {
        FPSWalker = player->GetComponent<ArmouredRigidbody>();
        FPSPlayerComponent = player->GetComponent<ArmouredGunController>();
        InputComponent = player->GetComponent<ArmouredInputControl>();
        // A source that is already set is kept; a new one is non-spatial, so the sights sounds
        // don't depend on distance.
        if (!aSource) {
            auto* source = player->AddComponent<engine::AudioSource>();
            source->spatialBlend = 0.0f;
            source->playOnAwake = false;
            aSource = source;
        }
    }
    tempGunPos = {};
    // Pivot builds the parent's rotation from this rest pose every frame, so the tilt never adds
    // up.
    if (engine::Transform* g = gun; g && g->parent()) pivotRest_ = g->parent()->localRotation();
}

// Takes the game controller's camera first and the walker's second. Null when neither object
// exists or the chosen one has no Camera, so callers must check.
engine::Camera* ArmouredIronsights::camera() const {
    GameController* gc = GameController::instance;
    engine::GameObject* cam = gc && gc->fpsCamera ? gc->fpsCamera.get() : nullptr;
    if (!cam)
        if (const ArmouredRigidbody* walker = FPSWalker) cam = walker->CameraObj;
    return cam ? cam->GetComponent<engine::Camera>() : nullptr;
}

void ArmouredIronsights::Sound(const std::shared_ptr<engine::AudioClip>& clip) {
    if (engine::AudioSource* s = aSource; s && clip) {
        // Pitch follows slow motion: at a time scale of 0.35 the clip plays at pitch 0.35.
        s->pitch = engine::Time::TimeScale();
        s->PlayOneShot(clip, 1.0f);
    }
}

// The hip target, with s as the strafe shift: inputX 1 and s 0.5 move the gun 0.05 sideways. A
// missing walker means no strafe and no lean, but the weapon must be set.
engine::Vector3 ArmouredIronsights::Unzoomed(float s) const {
    const ArmouredWeaponBehaviour& w = *WeaponBehaviorComponent;
    const ArmouredRigidbody* walker = FPSWalker;
    const float inputX = walker ? walker->inputX : 0.0f;
    const float lean = walker ? walker->leanAmt : 0.0f;
    return {inputX * 0.1f * s + lean / 60.0f + horizontalGunPosAmt + sideMove + gunPosSide + idleX + side,
            w.weaponUnzoomYPosition + idleY + raise + gunPosUp + jumpmove + jumpAmt + switchMove + climbMove + bobMove,
            w.weaponUnzoomZPosition + gunPosBack};
}

void ArmouredIronsights::Update() {
    const float dt = engine::Time::DeltaTime();
    // Nothing moves while time stands still. Testing for "not above zero" also turns away a NaN
    // step.
    if (!(engine::Time::TimeScale() > 0.0f) || !(dt > 0.0f) || !(engine::Time::SmoothDeltaTime() > 0.0f) || !gunObj)
        return;
    // Copied each frame to follow weapon switches; while the player holds none, the last weapon
    // stays.
    if (const ArmouredGunController* player = FPSPlayerComponent; player && player->WeaponBehaviorComponent)
        WeaponBehaviorComponent = player->WeaponBehaviorComponent;
    const ArmouredWeaponBehaviour* weapon = WeaponBehaviorComponent;
    const ArmouredRigidbody* walker = FPSWalker;
    const ArmouredGunController* player = FPSPlayerComponent;
    if (!weapon || !walker || !player) return;
    const float now = engine::Time::Now();
    const float sinceLoad = engine::Time::TimeSinceLevelLoad();
    const bool aiming = player->zoomed;

    // Limits the smoothing time to a change of 1 per second, so going from 0.18 to 0.09 takes 0.09
    // seconds instead of jumping.
    yDampSpeedAmt = engine::Mathf::MoveTowards(yDampSpeedAmt, yDampSpeed, dt);
    // During the first 0.1 seconds a standing player's gun snaps to its target instead of gliding
    // in from its initial position.
    if (sinceLoad > 0.1f || walker->moving) {
        newPos.x = engine::Mathf::SmoothDamp(newPos.x, nextPos.x, dampVel.x, yDampSpeedAmt, dt);
        newPos.y = engine::Mathf::SmoothDamp(newPos.y, nextPos.y, dampVel.y, yDampSpeedAmt, dt);
        newPos.z = engine::Mathf::SmoothDamp(newPos.z, nextPos.z, dampVel.z, zDampSpeed, dt);
        zPosRec = engine::Mathf::SmoothDamp(zPosRec, zPosRecNext, recZDamp, 0.25f, dt);
    } else {
        newPos = nextPos;
        zPosRec = zPosRecNext;
    }

    if (engine::Camera* cam = camera()) {
        newFov = engine::Mathf::SmoothDamp(cam->fieldOfView, nextFov, dampFOV, FovSmoothSpeed, dt);
        // Read before the main camera gets its new value, so the weapon camera trails it by one
        // frame.
        if (engine::GameObject* weapCam = WeapCameraObj)
            if (auto* wc = weapCam->GetComponent<engine::Camera>()) wc->fieldOfView = cam->fieldOfView - weaponCamFovDiff;
        cam->fieldOfView = newFov;
    }

    // The kick target holds for 0.1 seconds after a shot. After that the gun goes to its
    // pull-back, scaled by fireHoldMult, or to rest when the weapon has none.
    if (now - weapon->shootStartTime < 0.1f)
        zPosRecNext = aiming ? weapon->kickBackAmtZoom : weapon->kickBackAmtUnzoom;
    else
        zPosRecNext = weapon->pullBackAmt != 0.0f ? weapon->pullBackAmt * weapon->fireHoldMult : 0.0f;

    PostureOffsets(dt);

    // Recoil is added only here, not into newPos, so it never feeds back into the position
    // smoothing.
    tempGunPos = {newPos.x, newPos.y, newPos.z + zPosRec};
    if (!weapon->unarmed && sinceLoad > 0.3f)
        if (engine::Transform* g = gun) {
            // A NaN or infinite coordinate must not reach the transform; the gun sits at its local
            // origin for that frame instead.
            const bool finite = std::isfinite(tempGunPos.x) && std::isfinite(tempGunPos.y) && std::isfinite(tempGunPos.z);
            g->SetLocalPosition(finite ? tempGunPos : engine::Vector3{});
        }

    Pivot(dt);

    // From the hip the gun lifts by 0.015 until 0.175 seconds past airTime, then sinks by 0.025.
    // Aimed, it only dips by 0.01, which disturbs the sights less.
    if (walker->jumping || walker->fallingDistance > 1.25f)
        jumpmove = aiming ? -0.01f : (now < walker->airTime + 0.175f ? 0.015f : -0.025f);
    else
        jumpmove = 0.0f;
    // The gun has no running clip of its own yet; it reads as at its start.
    gunAnimTime = 0.0f;
    Pose(dt);
}

void ArmouredIronsights::PostureOffsets(float dt) {
    const ArmouredWeaponBehaviour& w = *WeaponBehaviorComponent;
    const ArmouredRigidbody& walker = *FPSWalker;
    const bool aiming = FPSPlayerComponent->zoomed;
    const bool melee = w.meleeSwingDelay != 0.0f;
    if (walker.moving) {
        idleX = idleY = 0.0f;
        // Two cases share this pose: a full-height sprint, and a player not yet risen from prone
        // who sprints or crawls without reloading. Aiming, jumping or a fall of 0.75 or more rules
        // out both.
        const bool runningPose =
            ((walker.sprintActive && !walker.crouched && !walker.cancelSprint &&
              walker.midPos >= walker.standingCamHeight && walker.proneRisen) ||
             (!reloading && !walker.proneRisen && !walker.crouched && (walker.sprintActive || walker.prone))) &&
            walker.fallingDistance < 0.75f && !aiming && !walker.jumping;
        // Must be tested before the general running case, which would otherwise apply the sprint
        // offsets. horizontalGunPosAmt keeps its last value here.
        if (runningPose && (walker.cancelSprint || (reloading && !walker.sprintReload))) {
            nextFov = defaultFov;
            bobMove = -0.01f;
            if (!walker.prone) switchMove = 0.0f;
        } else if (runningPose) {
            // With forwardSprintOnly set, sidestepping alone doesn't bring the sprint field of
            // view; some inputY is needed.
            const bool forward = (walker.inputY != 0.0f && walker.forwardSprintOnly) ||
                                 (walker.moving && !walker.forwardSprintOnly);
            nextFov = forward && !walker.prone ? sprintFov : defaultFov;
            if (reloading) {
                bobMove = sideMove = 0.0f;
                weaponSprintXPositionAmt = engine::Mathf::MoveTowards(weaponSprintXPositionAmt, 0.0f, 16.0f * dt);
            } else {
                // At 60 frames per second the step is about 0.27, so a smaller offset arrives in
                // one frame; the visible easing comes from newPos.
                weaponSprintXPositionAmt =
                    engine::Mathf::MoveTowards(weaponSprintXPositionAmt, w.weaponSprintXPosition, 16.0f * dt);
                sideMove = 0.0f;
                bobMove = gunup + w.weaponSprintYPosition;
            }
            horizontalGunPosAmt = weaponSprintXPositionAmt + w.weaponUnzoomXPosition;
        } else {
            weaponSprintXPositionAmt = engine::Mathf::MoveTowards(weaponSprintXPositionAmt, 0.0f, 16.0f * dt);
            horizontalGunPosAmt = weaponSprintXPositionAmt + w.weaponUnzoomXPosition;
            nextFov = defaultFov;
            if (reloading) {
                bobMove = sideMove = 0.0f;
            } else if (aiming && !melee) {
                // Walking bob is dropped so that the sights hold still.
                bobMove = 0.0f;
            } else if (walker.crouched || walker.midPos < 0.85f * walker.standingCamHeight) {
                bobMove = w.crouchWalkYPosition;
                sideMove = -0.0125f;
            } else {
                bobMove = w.weaponWalkYPosition;
                sideMove = 0.0f;
            }
        }
        return;
    }
    nextFov = defaultFov;
    horizontalGunPosAmt = w.weaponUnzoomXPosition;
    if (weaponSprintXPositionAmt > 0.0f) weaponSprintXPositionAmt -= 0.25f * dt;
    if (reloading) {
        bobMove = sideMove = 0.0f;
    } else if ((walker.crouched || walker.midPos < 0.85f * walker.standingCamHeight) && !aiming) {
        bobMove = w.weaponCrouchYPosition;
        sideMove = -0.0125f;
    } else {
        bobMove = sideMove = 0.0f;
    }
    // Aiming is tested before swimming, so aiming in water uses the small aimed sway. With a sway
    // amount of 1 the gun swings 0.0012 at the hip, 0.0005 aimed and 0.003 swimming.
    float amount = w.idleSwayAmt, scale = 0.0012f;
    if (aiming && !melee) {
        amount = w.zoomIdleSwayAmt;
        scale = 0.0005f;
    } else if (walker.swimming) {
        amount = w.swimIdleSwayAmt;
        scale = 0.003f;
    }
    const float t = engine::Time::Now();
    // The different rates keep the two axes out of step, so the gun wanders in a loop rather than
    // along a line.
    idleX = amount * scale * std::sin(1.25f * t);
    idleY = amount * scale * std::sin(1.5f * t);
}

void ArmouredIronsights::Pivot(float dt) {
    engine::Transform* g = gun;
    engine::Transform* parent = g ? g->parent() : nullptr;
    if (!parent) return;
    const ArmouredWeaponBehaviour& w = *WeaponBehaviorComponent;
    const float tilt = parent->localEulerAngles().x;
    // Turns the angle into the signed correction back to level: 10 gives -10, 350 gives 10. It has
    // to be read before the rotation is written below.
    rotateAmtNeutral = tilt < 180.0f ? -tilt : 360.0f - tilt;
    parent->SetLocalPosition(engine::Vector3::MoveTowards(parent->localPosition(), {}, 0.005f * engine::Time::SmoothDeltaTime()));
    const kits::fps::WeaponPivot* wp = WeaponPivotComponent;
    const bool aiming = FPSPlayerComponent->zoomed;
    // Full bob from the hip, half when aiming with deadzoneZooming, none in other aiming or
    // without a pivot component.
    pivotBobAmt = !aiming ? w.pivotBob : (wp && wp->deadzoneZooming ? w.pivotBob * 0.5f : 0.0f);
    deltaAmount = 75.0f * dt;
    const float viewTarget = wp ? wp->viewOffsetTarget() : 0.0f;
    const float animTarget = wp ? wp->animationOffsetTarget() : 0.0f;
    // The frame time doubles as the smoothing time, so the angle nearly keeps up with its target.
    pivotAmt = engine::Mathf::SmoothDampAngle(pivotAmt, deltaAmount * (animTarget - viewTarget * pivotBobAmt), dampVel2,
                                              dt, dt);
    if (pivot) {
        // Turned about the pivot's height: the rest pose tipped by the bob, around the node's right.
        const float angle = pivotAmt + deltaAmount * rotateAmtNeutral * 0.2f;
        // With a step of 0.02, deltaAmount is 1.5, so a tilt of 10 degrees adds -3 to the angle.
        parent->SetLocalRotation(pivotRest_ * engine::Quaternion::Euler({angle, 0.0f, 0.0f}));
    }
}

void ArmouredIronsights::Pose(float dt) {
    const ArmouredWeaponBehaviour& w = *WeaponBehaviorComponent;
    ArmouredRigidbody& walker = *FPSWalker;
    const ArmouredGunController& player = *FPSPlayerComponent;
    const ArmouredInputControl* input = InputComponent;
    const float now = engine::Time::Now();
    const bool melee = w.meleeSwingDelay != 0.0f;
    const bool silent = melee || w.unarmed;
    // A weapon whose zoom is a block can't be raised until its shot is over, unless it shoots from
    // the block: fired at 10 with a fireRate of 0.5, it waits until after 10.5. Backstabbing skips
    // that wait but not the ready, reload and health tests.
    aimPose_ = (player.zoomed || (player.canBackstab && !w.shooting)) && player.hitPoints > 1.0f &&
               engine::Time::TimeSinceLevelLoad() > w.readyTime && !reloading && gunAnimTime < 0.35f &&
               (player.canBackstab || !w.zoomIsBlock || w.shootFromBlock || now > w.shootStartTime + w.fireRate) &&
               now > w.reloadLastStartTime + w.reloadLastTime;
    const float strafeStep = 16.0f * dt;
    if (aimPose_) {
        strafeSideAmt = engine::Mathf::MoveTowards(strafeSideAmt, reloading ? 0.0f : w.strafeSideZoom, strafeStep);
        // In this mode the gun stays at its hip position and only the field of view zooms.
        if (dzAiming) {
            nextPos = Unzoomed(strafeSideAmt);
            nextFov = w.zoomFOVDz;
        } else {
            const bool stab = player.canBackstab;
            const engine::Vector3 P = stab ? engine::Vector3{w.weaponBackstabXPosition, w.weaponBackstabYPosition,
                                                             w.weaponBackstabZPosition}
                                           : engine::Vector3{w.weaponZoomXPosition, w.weaponZoomYPosition,
                                                             w.weaponZoomZPosition};
            // Lean, sideMove and the sprint offset are left out so they can't push the gun off its
            // aimed position. The side and raise settings count for two thirds: a side of 0.03
            // gives 0.02.
            nextPos = {gunPosSide + idleX + P.x + side / 1.5f + walker.inputX * 0.1f * strafeSideAmt,
                       idleY + P.y + raise / 1.5f + bobMove + switchMove + climbMove + jumpAmt + jumpmove + gunPosUp,
                       P.z + gunPosBack};
            nextFov = w.zoomFOV;
        }
        // The flag is true while the raising sound is due and flips with each sound, so holding a
        // pose doesn't repeat it.
        if (zoomSfxState && !silent) {
            Sound(sightsUpSnd);
            zoomSfxState = false;
        }
        FovSmoothSpeed = 0.09f;
        yDampSpeed = 0.09f;
        zDampSpeed = 0.15f;
        // The backstab pose raises the weapon without setting the walker's zoom speed.
        if (!player.canBackstab) walker.zoomSpeed = true;
        return;
    }
    FovSmoothSpeed = 0.18f;
    yDampSpeed = 0.18f;
    zDampSpeed = 0.1f;
    nextPos = Unzoomed(strafeSideAmt);
    walker.zoomSpeed = false;
    if (!zoomSfxState && !silent) {
        Sound(sightsDownSnd);
        zoomSfxState = true;
    }
    const bool fire = input && input->fireHold;
    // With forwardSprintOnly, a diagonal needs inputY of at least 0.75: 0.5 on both axes fails,
    // while 0.5 straight ahead passes. Holding fire ends the pose.
    const bool runLean = walker.canRun &&
                         (std::fabs(walker.inputY) >= 0.75f || walker.inputX == 0.0f || !walker.forwardSprintOnly) &&
                         (walker.inputY != 0.0f || (!walker.forwardSprintOnly && walker.moving)) && !walker.cancelSprint &&
                         !walker.crouched && !walker.prone && walker.midPos >= walker.standingCamHeight &&
                         !player.zoomed && !fire;
    if (runLean) {
        strafeSideAmt = engine::Mathf::MoveTowards(strafeSideAmt, reloading ? 0.0f : w.strafeSideSprint, strafeStep);
        // Replaces the hip depth, so it must follow the Unzoomed call above; a reload keeps the
        // hip depth.
        if (!reloading) nextPos.z = w.weaponSprintZPosition + gunPosBack;
    } else {
        strafeSideAmt = engine::Mathf::MoveTowards(strafeSideAmt, reloading ? 0.0f : w.strafeSideUnzoom, strafeStep);
    }
}

} // namespace game
