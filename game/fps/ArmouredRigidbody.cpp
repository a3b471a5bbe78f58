/*
 * Moves a first-person player as a physics capsule. Per-frame work turns the body to the camera's
 * yaw, settles crouch and prone, sets ground friction and starts or ends jumps; the physics step
 * reads input, decides running, works out speed, height and lean, then probes the ground and
 * pushes the body. The two halves talk through shared state: the frame side reads the grounded
 * flag, input values, eye height and lean that the physics step left behind, and the physics step
 * reads the posture and movement flags. Within a physics step the order matters, since each stage
 * uses results of the one before.
 */
#include "game/fps/ArmouredRigidbody.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/serialize/Fields.h"
#include "game/audio/SoundManager.h"
#include "game/fps/ArmouredGunController.h"
#include "game/fps/ArmouredInputControl.h"
#include "game/fps/ArmouredIronsights.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "kits/fps/FirstPersonCamera.h"
#include "kits/fps/Footsteps.h"
#include "kits/fps/MovingPlatform.h"
#include "kits/fps/WeaponPivot.h"

#include <cmath>

namespace game {

CONVOY_REGISTER(ArmouredRigidbody)

void ArmouredRigidbody::Reflect(engine::TypeBuilder<ArmouredRigidbody>& t) {
    using R = ArmouredRigidbody;
    t.Field("FootstepsComponent", &R::FootstepsComponent);
    t.Field("CameraObj", &R::CameraObj);
    t.Field("leanObj", &R::leanObj);
    t.Field("InputLerpSpeed", &R::InputLerpSpeed);
    t.Field("walkSpeed", &R::walkSpeed);
    t.Field("sprintSpeed", &R::sprintSpeed);
    t.Field("jumpSpeed", &R::jumpSpeed);
    t.Field("diagonalStrafeAmt", &R::diagonalStrafeAmt);
    t.Field("backwardSpeedPercentage", &R::backwardSpeedPercentage);
    t.Field("strafeSpeedPercentage", &R::strafeSpeedPercentage);
    t.Field("crouchSpeedPercentage", &R::crouchSpeedPercentage);
    t.Field("proneSpeedPercentage", &R::proneSpeedPercentage);
    t.Field("zoomSpeedPercentage", &R::zoomSpeedPercentage);
    t.Field("maxVelocityChange", &R::maxVelocityChange);
    t.Field("verticalSpeedLimit", &R::verticalSpeedLimit);
    t.Field("allowSprinting", &R::allowSprinting);
    t.Field("sprintMode", &R::sprintMode);
    t.Field("forwardSprintOnly", &R::forwardSprintOnly);
    t.Field("sprintReload", &R::sprintReload);
    t.Field("jumpCancelsSprint", &R::jumpCancelsSprint);
    t.Field("limitedSprint", &R::limitedSprint);
    t.Field("staminaForSprint", &R::staminaForSprint);
    t.Field("sprintRegenWait", &R::sprintRegenWait);
    t.Field("sprintRegenTime", &R::sprintRegenTime);
    t.Field("catchBreathSound", &R::catchBreathSound);
    t.Field("allowCrouch", &R::allowCrouch);
    t.Field("allowProne", &R::allowProne);
    t.Field("allowJumping", &R::allowJumping);
    t.Field("allowLeaning", &R::allowLeaning);
    t.Field("standingCamHeight", &R::standingCamHeight);
    t.Field("crouchingCamHeight", &R::crouchingCamHeight);
    t.Field("proneCamHeight", &R::proneCamHeight);
    t.Field("standingCapsuleheight", &R::standingCapsuleheight);
    t.Field("crouchingCapsuleHeight", &R::crouchingCapsuleHeight);
    t.Field("clipMask", &R::clipMask);
    t.Field("antiBunnyHopFactor", &R::antiBunnyHopFactor);
    t.Field("lowerMoveFriction", &R::lowerMoveFriction);
    t.Field("leanDistance", &R::leanDistance);
    t.Field("standLeanAmt", &R::standLeanAmt);
    t.Field("crouchLeanAmt", &R::crouchLeanAmt);
    t.Field("slopeLimit", &R::slopeLimit);
    t.Field("fallDamageThreshold", &R::fallDamageThreshold);
    t.Field("fallDamageMultiplier", &R::fallDamageMultiplier);
    t.Operation("CalculateFallingDamage", &R::CalculateFallingDamage);
}

namespace {

const engine::Vector3 Up = engine::Vector3::Up();

float Toward(float value, float target, float step) { return engine::Mathf::MoveTowards(value, target, step); }

// Eases a speed factor down to its floor while `down` holds, else back up to 1.
float Factor(float value, float floor, bool down, float dt) { return Toward(value, down ? floor : 1.0f, dt); }

} // namespace

// ---- set-up ----

void ArmouredRigidbody::OnEnable() {
    // Rotation is frozen because Update writes the yaw itself; contacts would otherwise tip the
    // capsule over.
    body_ = GetComponent<engine::Rigidbody>();
    if (body_) {
        body_->SetFreezeRotation(true);
        body_->SetUseGravity(true);
    }
    capsule_ = GetComponent<engine::CapsuleCollider>();
    sphereCol_ = GetComponent<engine::SphereCollider>();
    if (engine::GameObject* lean = leanObj) leanCol_ = lean->GetComponent<engine::CapsuleCollider>();
}

// References already assigned are kept and the gaps are filled from this object. Derived sizes
// follow in dependency order: the capsule gets its standing height first, because the cast lengths
// and the jump scaling are computed from it.
void ArmouredRigidbody::Start() {
    if (!FPSPlayerComponent) FPSPlayerComponent = GetComponent<ArmouredGunController>();
    if (!InputComponent) InputComponent = GetComponent<ArmouredInputControl>();
    if (!FootstepsComponent) FootstepsComponent = GetComponentInChildren<kits::fps::Footsteps>();
    // These percentages serve as the lower end of factors that rest at 1. Above 1, slowing down
    // would turn into speeding up, and below 0 it would reverse the movement.
    backwardSpeedPercentage = engine::Mathf::Clamp01(backwardSpeedPercentage);
    crouchSpeedPercentage = engine::Mathf::Clamp01(crouchSpeedPercentage);
    proneSpeedPercentage = engine::Mathf::Clamp01(proneSpeedPercentage);
    strafeSpeedPercentage = engine::Mathf::Clamp01(strafeSpeedPercentage);
    zoomSpeedPercentage = engine::Mathf::Clamp01(zoomSpeedPercentage);
    moveSpeedMult = 1.0f;
    staminaForSprintAmt = staminaForSprint;
    // How much taller the body is than 2.24; zero at that height, negative for a shorter body. It
    // lengthens the forward sweep and scales how fast the capsule changes height.
    playerHeightMod = standingCapsuleheight - 2.24f;
    if (!capsule_) {
        engine::Log::Error("ArmouredRigidbody on '", gameObject().Path(), "': no capsule collider; it cannot move");
        return;
    }
    capsule_->SetHeight(standingCapsuleheight);
    capsuleCheckRadius = 0.9f * capsule_->radius();
    if (leanCol_) leanCol_->SetRadius(capsuleCheckRadius);
    // Both cast lengths come from the standing height and stay fixed while the capsule shrinks for
    // crouching. A capsule 2.0 high gives 0.9 for the ground cast and 2.6 for the slope ray.
    capsuleCastHeight = 0.45f * capsule_->height();
    rayCastHeight = 1.3f * capsule_->height();
    // A body as tall as the reference player keeps the authored jump; the guard keeps a capsule of
    // no height from dividing by zero.
    const float h = capsule_->height();
    // With a standing height of 2.8 the excess is 0.56 and the share 1 - 0.56 / 2.8 = 0.8, so a
    // jumpSpeed of 4 becomes 5.
    const float share = h > 0.0f ? 1.0f - playerHeightMod / h : 1.0f;
    if (share > 0.0f) jumpSpeed = jumpSpeed / share;
    lowpos = transform().position().y;
    // Friction() rewrites this material at run time, so the capsule gets its own copy of the
    // authored one. Editing the authored material directly would change each collider that shares
    // it.
    material_ = std::make_shared<engine::PhysicMaterial>();
    if (const auto& authored = capsule_->material()) *material_ = *authored;
    capsule_->SetMaterial(material_);
    sprintDelay = HoldDelay(sprintMode);
    lastPosition_ = transform().position();
}

// An assigned CameraObj wins over the game controller's camera. The lookup happens per call and
// may yield null, so callers check the result.
engine::GameObject* ArmouredRigidbody::cameraObject() const {
    if (engine::GameObject* c = CameraObj) return c;
    GameController* gc = GameController::instance;
    return gc ? gc->fpsCamera.get() : nullptr;
}

kits::fps::FirstPersonCamera* ArmouredRigidbody::firstPersonCamera() const {
    engine::GameObject* c = cameraObject();
    return c ? c->GetComponent<kits::fps::FirstPersonCamera>() : nullptr;
}

// Takes the transform as the middle of the capsule, so the feet rise as the capsule shrinks around
// that point.
float ArmouredRigidbody::BodyBottom() const {
    const float h = capsule_ ? capsule_->height() : standingCapsuleheight;
    return transform().position().y - h * 0.5f;
}

// True when no collider in clipMask overlaps the capsule between the two sphere centres. Triggers
// are ignored, so a trigger volume overhead does not keep the player down.
bool ArmouredRigidbody::Clear(engine::Vector3 from, engine::Vector3 to, float radius) const {
    return !engine::Physics::CheckCapsule(from, to, radius, clipMask, engine::QueryTriggerInteraction::Ignore);
}

// ---- every frame: posture, friction, jumping ----

void ArmouredRigidbody::Update() {
    if (!capsule_) return;
    capsuleCheckRadius = 0.9f * capsule_->radius();
    kits::fps::FirstPersonCamera* look = firstPersonCamera();
    if (engine::GameObject* cam = cameraObject()) {
        // Just the yaw is taken: the camera's pitch and roll must not tilt the capsule or the
        // movement directions derived from it.
        const float yaw = cam->transform().eulerAngles().y;
        transform().SetRotation(engine::Quaternion::Euler({0.0f, yaw, 0.0f}));
    }
    // Postures go first so that the jump test sees this frame's crouch and prone flags. Proning
    // reads `moving` before Friction refreshes it, so proneMove follows one frame late.
    Postures();
    Friction();
    JumpAndLand();
    if (LevelsUIManager* ui = LevelsUIManager::instance) {
        if (engine::GameObject* sit = ui->Sit) sit->SetActive(crouched);
        if (engine::GameObject* stand = ui->Stand) stand->SetActive(!crouched);
    }
    if (look) {
        // These are targets. The camera keeps a current eye height of its own, and the posture
        // code reads that one back to tell how far the player has really risen.
        look->eyeHeight = midPos;
        look->leanOffset = leanAmt;
    }
}

void ArmouredRigidbody::Postures() {
    const float r = capsuleCheckRadius;
    const engine::Vector3 P = transform().position();
    const float lowest = BodyBottom();
    // Sphere centres for the headroom probes. With the feet at 0, r = 0.4 and a standing height of
    // 2.0, q1 lies at 0.5 and q2 at 1.6, so the probe spans 0.1 to 2.0. The 0.1 gap keeps the
    // floor itself from counting as an obstacle.
    const engine::Vector3 q1{P.x, lowest + r + 0.1f, P.z};
    const engine::Vector3 q2 = q1 + Up * (standingCapsuleheight - 0.1f - 2.0f * r);
    const engine::Vector3 q3 = q1 + Up * (crouchingCapsuleHeight - 0.1f - 2.0f * r);
    // Crouching gets a start point above the body's middle for its stand-up test, so that test
    // looks at headroom and not at what surrounds the legs.
    if (allowCrouch) Crouching(q1, q2, q3, P + Up * 0.75f);
    if (allowProne) Proning(q1, q2);
    const kits::fps::FirstPersonCamera* look = firstPersonCamera();
    const float eye = look ? look->currentEyeHeight() : midPos;
    if (eye > 0.5f * crouchingCamHeight) crouchRisen = true;
}

// A toggle on the press, not a hold: crouchState latches while the key is down, so a press acts
// once. From standing it crouches, from crouching it stands if there is headroom, and from prone
// it rises to a crouch if that fits.
void ArmouredRigidbody::Crouching(engine::Vector3 q1, engine::Vector3 q2, engine::Vector3 q3, engine::Vector3 top) {
    const float r = capsuleCheckRadius;
    const ArmouredInputControl* input = InputComponent;
    const bool pressed = input && input->crouchHold && !swimming && !climbing;
    // Swimming and climbing count as not pressed. Together with sprinting they also end a crouch
    // on their own, but not under a low ceiling, where standing up would push the capsule into it.
    if (!pressed) {
        crouchState = false;
        if ((sprintActive || climbing || swimming) && Clear(top, q2, 0.9f * r)) crouched = false;
        return;
    }
    if (crouchState) return;
    if (crouched) {
        if (Clear(top, q2, 0.9f * r)) crouched = false;
    } else if (prone) {
        // A crouch needs less room than standing, so the shorter probe up to q3 is used. When it
        // is blocked the player stays prone.
        if (Clear(q1, q3, r)) {
            crouched = true;
            crouchRisen = false;
            prone = false;
        }
        sprintActive = false;
    } else {
        crouched = true;
        sprintActive = false;
    }
    // Latched even when standing up was blocked; trying again takes a new press.
    crouchState = true;
}

// Follows the same press latch as Crouching, with the probe starting at the feet because a prone
// body has to clear its whole standing height.
void ArmouredRigidbody::Proning(engine::Vector3 q1, engine::Vector3 q2) {
    const float r = capsuleCheckRadius;
    const ArmouredInputControl* input = InputComponent;
    const bool pressed = input && input->proneHold && !swimming && !climbing;
    if (!pressed) {
        proneState = false;
        if ((sprintActive || climbing || swimming) && Clear(q1, q2, 0.9f * r)) prone = false;
    } else if (!proneState) {
        if (prone) {
            if (Clear(q1, q2, 0.9f * r)) prone = false;
        } else {
            crouched = false;
            prone = true;
            sprintActive = false;
        }
        crouchRisen = false;
        proneRisen = false;
        proneState = true;
    }
    // The jump key also stands the player up. Stamping landStartTime restarts the anti-hop delay,
    // so the same press does not launch a jump when JumpAndLand runs later in this frame.
    if (input && input->jumpHold && (crouched || prone) && Clear(q1, q2, 0.9f * r)) {
        crouched = false;
        prone = false;
        landStartTime = engine::Time::Now();
    }
    const kits::fps::FirstPersonCamera* look = firstPersonCamera();
    const float eye = look ? look->currentEyeHeight() : midPos;
    if (eye > 0.95f * standingCamHeight && !prone) proneRisen = true;
    proneMove = moving && prone;
}

void ArmouredRigidbody::Friction() {
    // Set ahead of the early returns because sprinting, footsteps and proneMove need it even when
    // friction is left alone.
    moving = std::fabs(inputY) > 0.15f || std::fabs(inputX) > 0.15f;
    if (!lowerMoveFriction || !material_ || !capsule_) return;
    if (moving == frictionState) return;
    frictionState = moving;
    // Standing still uses the higher of the two surfaces' frictions with a value of 1, which holds
    // the player on slopes. Moving averages them with 0.1, so the ground does not eat the push
    // from Move().
    material_->frictionCombine = moving ? engine::PhysicMaterialCombine::Average : engine::PhysicMaterialCombine::Maximum;
    material_->dynamicFriction = material_->staticFriction = moving ? 0.1f : 1.0f;
    capsule_->SetMaterial(material_);
}

void ArmouredRigidbody::PlayLanding() {
    if (!inWater && !landState) {
        if (landfx) engine::AudioSource::PlayClipAtPoint(landfx, transform().position(), SoundManager::SoundVolume());
        landState = true;
    }
    if (const ArmouredGunController* player = FPSPlayerComponent)
        if (const ArmouredIronsights* sights = player->IronsightsComponent)
            if (kits::fps::WeaponPivot* pivot = sights->WeaponPivotComponent) pivot->PlayLand();
}

void ArmouredRigidbody::JumpAndLand() {
    const float now = engine::Time::Now();
    if (!grounded) {
        if (now > airTime + 0.2f) landState = false;
        return;
    }
    // The ground cast reaches below the feet and can still report ground just after take-off.
    // Without the 0.1 second wait a jump would count as landed at once.
    if (jumping && now > jumpTimer + 0.1f) {
        PlayLanding();
        jumpfxstate = true;
        // Disarms the jump until the key has been let go, so holding it does not make the player
        // hop on landing.
        jumpBtn = false;
        jumping = false;
        return;
    }
    const ArmouredInputControl* input = InputComponent;
    ArmouredGunController* player = FPSPlayerComponent;
    const ArmouredWeaponBehaviour* weapon = WeaponBehaviorComponent;
    if (!allowJumping || !input) return;
    // Aiming blocks jumping unless the current weapon allows it; with no weapon, aiming blocks it
    // outright.
    const bool zoomOk = !(player && player->zoomed) || (weapon && weapon->canJumpZoom);
    if (input->jumpPress && zoomOk && jumpBtn && !crouched && !prone && !belowWater && canWaterJump && !climbing &&
        now > landStartTime + antiBunnyHopFactor && !(rayTooSteep && !inWater)) {
        jumpTimer = now;
        if (jumpfxstate && player && player->jumpfx) {
            engine::AudioSource::PlayClipAtPoint(player->jumpfx, transform().position(), SoundManager::SoundVolume());
            jumpfxstate = false;
        }
        if (player)
            if (const ArmouredIronsights* sights = player->IronsightsComponent)
                if (kits::fps::WeaponPivot* pivot = sights->WeaponPivotComponent) pivot->PlayJump();
        // jumpSpeed enters as a height h in v = sqrt(2gh): a value of 2 with gravity 9.81 gives an
        // upward change of about 6.26. It is applied as a velocity change, so mass does not
        // matter.
        if (body_)
            body_->AddForce(Up * std::sqrt(2.0f * jumpSpeed * -engine::Physics::gravity().y),
                            engine::ForceMode::VelocityChange);
        jumping = true;
    }
    // Needs both a released key and the end of the anti-hop delay before the next jump is armed.
    if (!input->jumpHold && now > landStartTime + antiBunnyHopFactor) jumpBtn = true;
}

// ---- every physics step: input, running, speed, height, lean, ground, force ----

void ArmouredRigidbody::FixedUpdate() {
    ArmouredGunController* player = FPSPlayerComponent;
    // Refreshed before the null test, so a weapon switch takes effect in the same step, and
    // without a current weapon the whole step is skipped.
    if (player) WeaponBehaviorComponent = player->WeaponBehaviorComponent;
    if (!(engine::Time::TimeScale() > 0.0f) || !WeaponBehaviorComponent || !body_ || !capsule_) return;
    const float dt = engine::Time::FixedDeltaTime();
    const float r = capsuleCheckRadius;

    p1 = transform().position();
    // The sweep for obstacles ahead is short and starts at the body's middle when low. Standing,
    // it reaches further down and ahead: 0.5 at a height of 2.24, plus a fifth of any extra
    // height.
    if (prone || crouched) {
        capsuleCastDist = 0.25f * r;
        sweepBase = p1;
        sweepHeight = p1 + Up * 0.25f * r;
    } else {
        capsuleCastDist = playerHeightMod * 0.2f + 0.5f;
        sweepBase = p1 - Up * 0.3f * r;
        sweepHeight = p1 + Up * 0.75f * r;
    }
    // Snapshot from before this step's forces; Move() computes its correction against it.
    velocity = body_->velocity();

    if (player && player->hitPoints > 1.0f) ReadInput(dt);
    hideWeapon = (holdingBreath && lowerGunForSwim) || (climbing && lowerGunForClimb) ||
                 (holdingObject && lowerGunForHold);

    const float height = p1.y;
    const float now = engine::Time::Now();
    // `grounded` is still the answer of the previous step, as GroundCast runs further down. In the
    // air, running, speed, capsule height and lean keep their last values.
    if (grounded) {
        airTimeState = false;
        // The landing is settled before Sprint and the others so that fall damage and the landing
        // time already apply to them.
        if (falling) {
            Land(fallStartLevel, height);
            falling = false;
        }
        Sprint(dt);
        Speeds(dt);
        Height(dt);
        Lean();
        Footfalls(dt);
    } else {
        if (!airTimeState) {
            airTime = now;
            airTimeState = true;
        }
        fallingDistance = fallStartLevel - height;
        // The drop is measured from the height at the first airborne step, not from the top of a
        // jump. A jump on level ground therefore lands with a drop near zero.
        if (!falling) {
            falling = true;
            fallStartLevel = height;
        }
    }
    // The probes come before Move, which needs the fresh ground hit and slope flag. SlopeRay in
    // turn uses the moveDirection that Move left in the previous step.
    GroundCast();
    SlopeRay();
    Move();
    Gravity();
}

// Returns the hit points actually lost, taken as the difference around the damage call, or 0
// without a player. Drops over 2 units play the landing effects; damage has its own threshold and
// is skipped in water.
float ArmouredRigidbody::Land(float startHeight, float height) {
    fallingDistance = 0.0f;
    landStartTime = engine::Time::Now();
    if (startHeight - height > 2.0f) PlayLanding();
    const ArmouredGunController* player = FPSPlayerComponent;
    const float before = player ? player->hitPoints : 0.0f;
    if (height < startHeight - fallDamageThreshold && !inWater) CalculateFallingDamage(startHeight - height);
    return player ? before - player->hitPoints : 0.0f;
}

// Damage grows with the whole drop, not just the part above the threshold: a fall of 6 with a
// multiplier of 2 asks for 12. A multiplier of zero or less turns it off.
void ArmouredRigidbody::CalculateFallingDamage(float fallDistance) {
    if (!(fallDamageMultiplier > 0.0f)) return;
    if (ArmouredGunController* player = FPSPlayerComponent) player->ApplyDamage(fallDamageMultiplier * fallDistance);
}

void ArmouredRigidbody::ReadInput(float dt) {
    const ArmouredInputControl* input = InputComponent;
    if (!input) return;
    const float r = capsuleCheckRadius;
    engine::RaycastHit ahead;
    // The probe is under half as wide as the check radius, so brushing a wall sideways does not
    // count as walking into it.
    const bool blocked = engine::Physics::CapsuleCast(sweepBase, sweepHeight, 0.45f * r, transform().forward(), ahead,
                                                      capsuleCastDist, clipMask, engine::QueryTriggerInteraction::Ignore);
    const float now = engine::Time::Now();
    if (!blocked || climbing) {
        if (sprintActive) {
            if (forwardSprintOnly) {
                inputY = 1.0f;
            } else if (input->moveY > 0.05f) {
                inputY = engine::Mathf::Lerp(inputY, 1.0f, dt * InputYLerpSpeed);
            } else if (input->moveY < -0.05f) {
                inputY = engine::Mathf::Lerp(inputY, input->moveY, dt * InputYLerpSpeed);
            } else {
                inputY = input->moveY;
            }
        } else {
            inputY = input->moveY;
        }
        InputYLerpSpeed = swimming ? 3.0f : InputLerpSpeed;
    } else if ((!ahead.rigidbody && grounded) || now < airTime + 0.5f) {
        // Walking into a wall: forward input goes at once, backing away still works.
        InputYLerpSpeed = 128.0f;
        inputY = std::min(input->moveY, 0.0f);
    } else {
        // Reached when the obstacle is a rigidbody, which a grounded player may push, or when the
        // player has been airborne for half a second or more. Input then passes unchanged.
        inputY = input->moveY;
    }
    InputXLerpSpeed = swimming ? 3.0f : InputLerpSpeed;
    // Slight sideways input is dropped while sprinting to keep the run straight: 0.3 becomes 0,
    // 0.6 stays.
    inputX = sprintActive && std::fabs(input->moveX) <= 0.4f ? 0.0f : input->moveX;
    if (const ArmouredGunController* player = FPSPlayerComponent; player && player->restarting) inputX = inputY = 0.0f;
    // The smoothed pair drives the force in Move(), while the raw pair decides sprinting and the
    // speed factors, so those react without delay.
    inputXSmoothed = engine::Mathf::Lerp(inputXSmoothed, inputX, dt * InputXLerpSpeed);
    inputYSmoothed = engine::Mathf::Lerp(inputYSmoothed, inputY, dt * InputYLerpSpeed);
}

// Works in two stages: the key and the movement input set the wish, sprintActive, then cancelling
// conditions, posture and ground decide canRun, which the speed, lean and footstep code obey.
void ArmouredRigidbody::Sprint(float dt) {
    const ArmouredInputControl* input = InputComponent;
    ArmouredGunController* player = FPSPlayerComponent;
    ArmouredWeaponBehaviour* weapon = WeaponBehaviorComponent;
    const float now = engine::Time::Now();
    // Shrinks with the time scale: a delay of 0.4 becomes 0.2 at half speed.
    const float delay = sprintDelay * engine::Time::TimeScale();
    if (allowSprinting && input) {
        const bool wantsMove = inputY != 0.0f || (inputX != 0.0f && !forwardSprintOnly);
        if (wantsMove && input->sprintHold) {
            if (!sprintStartState) {
                sprintStart = now;
                sprintStartState = true;
                sprintEndState = false;
                if (sprintEnd - sprintStart < delay) sprintActive = !sprintActive;
            }
        } else if (wantsMove) {
            if (!sprintEndState) {
                sprintEnd = now;
                sprintEndState = true;
                sprintStartState = false;
                // Runs once on release. With a delay of 0.4, letting go after 1 second ends the
                // sprint, while a 0.2 second tap leaves it as the press set it.
                if (now - sprintStart > delay) sprintActive = false;
            }
        } else if (!input->sprintHold) {
            sprintActive = false;
        }
    }
    const bool fire = input && input->fireHold;
    const bool zoomed = player && player->zoomed;
    // Firing, aiming with a weapon that can zoom, swimming, climbing, melee and empty stamina end
    // a sprint, as does jumping if so configured. With forwardSprintOnly, lacking forward input
    // does too.
    bool cancel = false;
    if ((sprintActive && (fire || (input && input->zoomHold && weapon && weapon->canZoom))) || (zoomed && fire))
        cancel = true;
    else if (forwardSprintOnly && ((inputY <= 0.0f && inputX != 0.0f) || (input && input->moveY <= 0.0f) || inputY < 0.0f))
        cancel = true;
    else if ((jumping && jumpCancelsSprint) || swimming || climbing || (weapon && weapon->meleeActive) ||
             (limitedSprint && staminaForSprintAmt <= 0.0f))
        cancel = true;
    else if (sprintActive && input && input->reloadPress && !sprintReload && weapon && weapon->CheckForReload()) {
        sprintActive = false;
        cancelSprint = true;
        weapon->CheckForReload();
    }
    if (cancel) {
        sprintActive = false;
        cancelSprint = true;
    }
    if (limitedSprint && staminaForSprintAmt <= 0.0f && catchBreathSound && !breathFxState) {
        if (player && player->catchBreath)
            engine::AudioSource::PlayClipAtPoint(player->catchBreath, transform().position(), SoundManager::SoundVolume());
        // Keeps the gasp from repeating each step while stamina is empty; the refill code below
        // clears it.
        breathFxState = true;
    }
    // A cancelled sprint stays blocked while the zoom key is held; otherwise the flag is dropped
    // at once.
    if (!sprintActive && !(input && input->zoomHold)) cancelSprint = false;
    if (staminaForSprintAmt <= 0.0f) staminaDepleted = true;

    canRun = ((inputY > 0.0f && forwardSprintOnly) || (moving && !forwardSprintOnly)) && sprintActive && !crouched &&
             !prone && !cancelSprint && grounded;
    if (canRun) {
        // Running and aiming exclude each other, and running wins here.
        if (player) player->zoomed = false;
        sprintStopState = true;
        if (limitedSprint && staminaForSprintAmt > 0.0f) staminaForSprintAmt -= dt;
        return;
    }
    // sprintStopState is armed during a run, so the stop time is stamped once, in the first step
    // without running. The refill wait counts from it.
    if (sprintStopState) {
        sprintStopTime = now;
        sprintStopState = false;
    }
    if (!limitedSprint) return;
    // Stamina is counted in seconds of running. With the wait on, an emptied reserve stays empty
    // for sprintRegenTime and then fills at once, while a partly used one regains 1 per second.
    // With the wait off, even an empty reserve refills gradually.
    if (sprintRegenWait) {
        if (staminaDepleted) {
            if (now > sprintStopTime + sprintRegenTime) {
                staminaForSprintAmt = staminaForSprint;
                staminaDepleted = false;
                breathFxState = false;
            }
        } else {
            staminaForSprintAmt = std::min(staminaForSprintAmt + dt, staminaForSprint);
        }
    } else {
        staminaForSprintAmt = std::min(staminaForSprintAmt + dt, staminaForSprint);
        breathFxState = false;
    }
}

void ArmouredRigidbody::Speeds(float dt) {
    if (canRun) {
        // Speed changes at a fixed rate: going from 4 to 9 takes roughly 5 / 12 = 0.42 seconds.
        // Within 0.1 of the target it is left alone.
        if (std::fabs(speed - sprintSpeed) > 0.1f) speed = Toward(speed, sprintSpeed, 12.0f * dt);
    } else {
        const float target = swimming ? swimSpeed : walkSpeed * moveSpeedMult;
        if (std::fabs(speed - target) > 0.1f) speed = Toward(speed, target, 16.0f * dt);
    }
    // The factors move by 1 per second, so a floor of 0.6 is reached in 0.4 seconds. Move()
    // multiplies them together, which lets several slowdowns overlap.
    zoomSpeedAmt = Factor(zoomSpeedAmt, zoomSpeedPercentage, zoomSpeed, dt);
    // The crouch factor also applies while the target eye height is below standing, so a prone
    // player normally gets both the crouch and the prone slowdown.
    crouchSpeedAmt = Factor(crouchSpeedAmt, crouchSpeedPercentage, crouched || midPos < standingCamHeight, dt);
    proneSpeedAmt = Factor(proneSpeedAmt, proneSpeedPercentage, prone && midPos < standingCamHeight, dt);
    speedAmtY = Factor(speedAmtY, backwardSpeedPercentage, inputY < 0.0f, dt);
    // Covers pure sideways movement; diagonals are scaled by limitStrafeSpeed in Move() instead.
    speedAmtX = Factor(speedAmtX, strafeSpeedPercentage, inputX != 0.0f && inputY == 0.0f, dt);
}

void ArmouredRigidbody::Height(float dt) {
    if (engine::Time::TimeSinceLevelLoad() <= 0.5f) return;
    const ArmouredGunController* player = FPSPlayerComponent;
    const bool dead = player && player->hitPoints < 1.0f;
    // Equals the standing height divided by 2.24, so a taller body changes height proportionally
    // faster and takes about the same time.
    const float k = playerHeightMod / 2.24f + 1.0f;
    const float h = capsule_->height();
    if (prone || dead) {
        midPos = proneCamHeight;
        capsule_->SetHeight(crouchingCapsuleHeight / 1.15f);
    } else if (crouched) {
        midPos = crouchingCamHeight;
        // The capsule shrinks at 4 units per second times k and grows at 3.6. From 2.24 down to
        // 1.24 that is 0.25 seconds, and about 0.28 back up. The max and min stop it exactly on
        // the target height.
        if (h > crouchingCapsuleHeight) capsule_->SetHeight(std::max(h - 4.0f * k * dt, crouchingCapsuleHeight));
    } else {
        midPos = standingCamHeight;
        if (h < standingCapsuleheight) capsule_->SetHeight(std::min(h + 4.0f * 0.9f * k * dt, standingCapsuleheight));
    }
}

void ArmouredRigidbody::Lean() {
    const ArmouredInputControl* input = InputComponent;
    const ArmouredGunController* player = FPSPlayerComponent;
    if (!allowLeaning) {
        if (leanCol_) leanCol_->SetEnabled(false);
        leanAmt = 0.0f;
        return;
    }
    if (!(leanDistance > 0.0f)) return;
    const float r = capsuleCheckRadius;
    const bool left = input && input->leanLeftHold, right = input && input->leanRightHold;
    // Holding both lean keys cancels out, as does running, lying prone or being dead. The half
    // second after loading is skipped, as it is in Height().
    const bool can = engine::Time::TimeSinceLevelLoad() > 0.5f && player && player->hitPoints > 0.0f && !canRun &&
                     !prone && grounded && left != right;
    leanAmt = 0.0f;
    if (can) {
        const engine::Vector3 pos = transform().position();
        leanFactorAmt = crouched ? crouchLeanAmt : standLeanAmt;
        leanCheckPos = crouched ? pos : pos + Up * r;
        leanCheckPos2 = pos + Up * (capsule_->height() * 0.5f - r);
        const engine::Vector3 side = right ? transform().right() : transform().right() * -1.0f;
        const float distance = leanDistance * leanFactorAmt;
        // The body is swept over the full lean distance and a hit anywhere cancels the lean
        // instead of shortening it. A distance of 0.75 with a factor of 0.8 gives +0.6 to the
        // right or -0.6 to the left.
        leanClear_ = !engine::Physics::CapsuleCast(leanCheckPos, leanCheckPos2, 0.8f * r, side, hit2, distance,
                                                   clipMask, engine::QueryTriggerInteraction::Ignore);
        if (leanClear_) leanAmt = right ? distance : -distance;
    }
    // The colliders follow the lean so that the shifted upper body can be touched; the separate
    // lean capsule is switched on only beyond 0.1.
    if (sphereCol_ && sphereCol_->enabled()) {
        engine::Vector3 c = sphereCol_->center();
        c.x = leanAmt;
        sphereCol_->SetCenter(c);
    }
    if (leanCol_) {
        leanCol_->SetEnabled(std::fabs(leanAmt) > 0.1f);
        leanCol_->SetHeight(crouched ? 0.75f : 1.5f);
    }
}

void ArmouredRigidbody::Footfalls(float) {
    const engine::Vector3 now = transform().position();
    engine::Vector3 step = now - lastPosition_;
    // Stored even when the player is not moving, so small drifts while idle are not added to the
    // next stride. Height is dropped, leaving the horizontal distance.
    lastPosition_ = now;
    step.y = 0.0f;
    if (kits::fps::Footsteps* feet = FootstepsComponent; feet && moving)
        feet->Walk(step.Magnitude(), canRun, SoundManager::SoundVolume());
}

void ArmouredRigidbody::GroundCast() {
    const float r = capsuleCheckRadius;
    const engine::Vector3 up = transform().up();
    // With a height of 2.0 and a radius of 0.5 the cast reaches 0.9 + 0.45 = 1.35 below the
    // middle, 0.35 past the feet. That margin keeps the player grounded over small steps and dips.
    grounded = engine::Physics::CapsuleCast(p1, p1 + up * (0.8f * capsule_->radius()), r, up * -1.0f, capHit,
                                            capsuleCastHeight, clipMask);
    if (!grounded || inWater || swimming) return;
    if (kits::fps::Footsteps* feet = FootstepsComponent) {
        engine::GameObject* ground = capHit.collider ? &capHit.collider->gameObject() : nullptr;
        // The landing sound is picked in advance from the surface underfoot; a surface without a
        // clip keeps the previous one.
        if (auto clip = feet->LandingClip(ground ? ground->tag() : std::string())) landfx = clip;
    }
}

void ArmouredRigidbody::SlopeRay() {
    const engine::Vector3 pos = transform().position();
    const engine::Vector3 down = transform().up() * -1.0f;
    // When the ray hits nothing, the slope flag and the surface keep their last values.
    if (!engine::Physics::Raycast(pos, down, rayHit, rayCastHeight, clipMask)) return;
    const bool steep = engine::Vector3::Angle(rayHit.normal, Up) > static_cast<float>(slopeLimit) && !inWater;
    engine::RaycastHit ahead;
    const engine::Vector3 flat{moveDirection.x, 0.0f, moveDirection.z};
    // Compares the ground one check radius ahead with the ground below. A steep slope therefore
    // counts when walking up or along it, not down, and not without a movement direction.
    const bool rising = flat.SqrMagnitude() > 0.0f &&
                        engine::Physics::Raycast(pos + flat.Normalized() * capsuleCheckRadius, down, ahead, rayCastHeight,
                                                 clipMask) &&
                        ahead.point.y >= rayHit.point.y;
    rayTooSteep = steep && rising;
    if (kits::fps::Footsteps* feet = FootstepsComponent) {
        engine::GameObject* ground = rayHit.collider ? &rayHit.collider->gameObject() : nullptr;
        // There is no terrain in this game: the surface is always the hit object's tag.
        feet->SetSurface(ground ? ground->tag() : std::string(), false);
    }
}

void ArmouredRigidbody::Move() {
    const ArmouredGunController* player = FPSPlayerComponent;
    const float now = engine::Time::Now();
    // Full input on both axes has a length of about 1.41; an amount of 0.7 brings it back to about
    // 0.99, so diagonals are no faster.
    limitStrafeSpeed = std::fabs(inputX) > 0.5f && std::fabs(inputY) > 0.5f ? diagonalStrafeAmt : 1.0f;
    // Steering lasts for 0.45 seconds after leaving the ground; after that the body keeps its
    // momentum.
    if (!(grounded || climbing || swimming || now < airTime + 0.45f)) return;
    if (!player || player->hitPoints <= 1.0f || player->restarting) return;
    const engine::Vector3 local{inputXSmoothed * limitStrafeSpeed, 0.0f, inputYSmoothed * limitStrafeSpeed};
    moveDirection = transform().rotation() * local *
                    (speed * speedAmtX * speedAmtY * crouchSpeedAmt * proneSpeedAmt * zoomSpeedAmt);
    // The contact test and the ray must agree that the slope is too steep. moveDirection is
    // already updated by then, so SlopeRay notices when the player turns away, and the block
    // lifts.
    if (capsuleTooSteep && rayTooSteep && !climbing && !swimming) return;
    // On a moving platform the wanted velocity is relative to it, so standing still rides along.
    engine::Vector3 carried;
    if (grounded && capHit.rigidbody && capHit.rigidbody->isKinematic()) carried = capHit.rigidbody->velocity();
    engine::Vector3 change = moveDirection + carried - velocity;
    const float limit = static_cast<float>(maxVelocityChange);
    // Limits the correction per step on each horizontal axis: going from -2 to 6 needs 8, but a
    // limit of 5 allows 5. The vertical part stays zero so that falls and jumps are left to
    // gravity.
    change.x = engine::Mathf::Clamp(change.x, -limit, limit);
    change.z = engine::Mathf::Clamp(change.z, -limit, limit);
    change.y = 0.0f;
    body_->AddForce(change, engine::ForceMode::VelocityChange);
}

void ArmouredRigidbody::Gravity() {
    if (climbing || swimming) return;
    body_->SetUseGravity(true);
    // Adds the body's weight on top of the engine's own gravity for a heavier fall. It is left out
    // when crouched or prone on the ground.
    if ((!prone && !crouched) || !grounded) body_->AddForce(engine::Physics::gravity() * body_->mass());
    engine::Vector3 v = body_->velocity();
    // Caps upward speed; falling speed is not limited here.
    if (v.y > verticalSpeedLimit) {
        v.y = verticalSpeedLimit;
        body_->SetVelocity(v);
    }
}

// ---- contacts ----

void ArmouredRigidbody::OnCollisionEnter(const engine::Collision& c) {
    const float below = BodyBottom() + capsuleCheckRadius;
    for (const engine::ContactPoint& p : c.contacts) {
        if (parentState || p.point.y >= below) continue;
        engine::GameObject* other = c.gameObject;
        // A contact counts as standing on the platform if it lies at the rounded lower end and its
        // normal is within 70 degrees of up, so touching its side does not. Once parentState is
        // set, the remaining contacts are skipped.
        if (engine::Vector3::Angle(p.normal, Up) < 70.0f && other && other->GetComponent<kits::fps::MovingPlatform>())
            parentState = true;
    }
}

void ArmouredRigidbody::OnCollisionStay(const engine::Collision& c) {
    const float bottom = BodyBottom();
    for (const engine::ContactPoint& p : c.contacts) {
        if (p.point.y >= bottom + capsuleCheckRadius) continue;
        lowpos = std::min(lowpos, p.point.y);
        // lowpos remembers the lowest contact since the last exit, so the slope blocks only once
        // the feet have risen more than 0.2 above it. A steep edge at foot level does not stop the
        // player.
        capsuleTooSteep = engine::Vector3::Angle(p.normal, Up) > static_cast<float>(slopeLimit) && !inWater &&
                          lowpos < bottom - 0.2f;
    }
}

void ArmouredRigidbody::OnCollisionExit(const engine::Collision&) {
    parentState = false;
    inWater = false;
    capsuleTooSteep = false;
    // Restarting at the body's middle, above the feet, lets the next foot contact replace it
    // through the minimum.
    lowpos = transform().position().y;
}

} // namespace game
