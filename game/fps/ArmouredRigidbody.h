#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"
#include "game/fps/SprintType.h"

#include <memory>

namespace engine {
class AudioClip;
class CapsuleCollider;
class PhysicMaterial;
class Rigidbody;
class SphereCollider;
} // namespace engine

namespace kits::fps {
class FirstPersonCamera;
class Footsteps;
} // namespace kits::fps

namespace game {

class ArmouredGunController;
class ArmouredInputControl;
class ArmouredWeaponBehaviour;

// Moves the on-foot player as a Bullet capsule: walking, running on stamina, crouching and lying
// prone (standing up only where there is head room), jumping, leaning, double gravity while standing
// or in the air, and low friction while moving. Its ground side probes the ground, refuses slopes
// steeper than `slopeLimit`, rides moving platforms, times the air and hurts the player for long
// falls, with a landing sound by surface.
class ArmouredRigidbody : public engine::Behaviour {
    CONVOY_COMPONENT(ArmouredRigidbody, engine::Behaviour)
public:
    // Links.
    engine::Ref<ArmouredGunController> FPSPlayerComponent;
    engine::Ref<ArmouredInputControl> InputComponent;
    engine::Ref<kits::fps::Footsteps> FootstepsComponent;
    engine::Ref<ArmouredWeaponBehaviour> WeaponBehaviorComponent;
    engine::Ref<engine::GameObject> CameraObj;
    engine::Ref<engine::GameObject> leanObj;

    // Input smoothing.
    float inputX = 0.0f, inputY = 0.0f, inputXSmoothed = 0.0f, inputYSmoothed = 0.0f;
    float InputLerpSpeed = 12.0f, InputXLerpSpeed = 0.0f, InputYLerpSpeed = 0.0f;

    // Speeds and factors.
    float walkSpeed = 4.0f, sprintSpeed = 9.0f, swimSpeed = 4.0f, climbSpeed = 4.0f, jumpSpeed = 4.0f;
    float moveSpeedMult = 1.0f, speed = 0.0f, limitStrafeSpeed = 1.0f, diagonalStrafeAmt = 0.7071f;
    float backwardSpeedPercentage = 0.6f, strafeSpeedPercentage = 0.8f, crouchSpeedPercentage = 0.55f,
          proneSpeedPercentage = 0.45f, zoomSpeedPercentage = 0.6f;
    float speedAmtX = 1.0f, speedAmtY = 1.0f, crouchSpeedAmt = 1.0f, proneSpeedAmt = 1.0f, zoomSpeedAmt = 1.0f;
    bool zoomSpeed = false;
    int maxVelocityChange = 5;
    float verticalSpeedLimit = 9.0f;
    engine::Vector3 moveDirection;

    // Sprint and stamina.
    bool allowSprinting = true;
    sprintType sprintMode = sprintType::both;
    float sprintDelay = 0.4f;
    bool sprintActive = false, canRun = true, cancelSprint = false, forwardSprintOnly = true,
         sprintReload = false, jumpCancelsSprint = false, limitedSprint = true;
    float staminaForSprint = 5.0f, staminaForSprintAmt = 5.0f;
    bool staminaDepleted = false, sprintRegenWait = true;
    float sprintRegenTime = 3.0f;
    bool catchBreathSound = true, breathFxState = false;
    float sprintStart = -2.0f, sprintEnd = 0.0f;
    bool sprintStartState = false, sprintEndState = false;
    float sprintStopTime = 0.0f;
    bool sprintStopState = true;

    // Postures.
    bool allowCrouch = true, allowProne = true, allowJumping = true, allowLeaning = true;
    bool crouched = false, prone = false, crouchState = false, proneState = false;
    bool crouchRisen = false, proneRisen = false, proneMove = false, moving = false;
    float midPos = 0.9f;
    float standingCamHeight = 0.89f, crouchingCamHeight = 0.45f, proneCamHeight = -0.2f;
    float standingCapsuleheight = 2.0f, crouchingCapsuleHeight = 1.25f;
    float playerHeightMod = 0.0f;
    float capsuleCheckRadius = 0.5f;
    // Everything but the casts' ignore layer and the player's own layers (11, 20).
    engine::LayerMask clipMask = engine::LayerMask(~((1u << 2) | (1u << 11) | (1u << 20)));

    // Jump, friction and lean.
    bool jumping = false;
    float jumpTimer = 0.0f;
    bool jumpBtn = true, jumpfxstate = true;
    float antiBunnyHopFactor = 0.35f;
    std::shared_ptr<engine::AudioClip> landfx;
    bool landState = false;
    bool lowerMoveFriction = true, frictionState = false;
    float leanDistance = 0.75f, standLeanAmt = 1.0f, crouchLeanAmt = 1.0f, leanFactorAmt = 1.0f, leanAmt = 0.0f;
    engine::Vector3 leanCheckPos, leanCheckPos2;

    // Water, ladder and carry: nothing in this game sets them, the rules still read them.
    bool swimming = false, climbing = false, holdingBreath = false, belowWater = false, inWater = false,
         holdingObject = false, drowning = false, canWaterJump = true;
    bool lowerGunForSwim = true, lowerGunForClimb = true, lowerGunForHold = true;
    bool hideWeapon = false;

    // Ground contact and falls.
    bool grounded = false, rayTooSteep = false, capsuleTooSteep = false;
    int slopeLimit = 40;
    engine::Vector3 velocity;
    float airTime = 0.0f;
    bool airTimeState = false, falling = false;
    float fallStartLevel = 0.0f, fallingDistance = 0.0f;
    float fallDamageThreshold = 5.5f, fallDamageMultiplier = 2.0f;
    float landStartTime = 0.0f;
    float lowpos = 0.0f;
    bool parentState = false;
    engine::Vector3 sweepBase, sweepHeight, p1;
    float capsuleCastDist = 0.4f, capsuleCastHeight = 0.75f, rayCastHeight = 2.6f;
    engine::RaycastHit rayHit, capHit, hit2;

    // Landing feedback and damage for a fall that began at `startHeight` and ended at `height`.
    // Returns the damage dealt (0 for a fall within the threshold or in water).
    float Land(float startHeight, float height);
    void CalculateFallingDamage(float fallDistance);
    // Whether a standing capsule from `bottom` fits below whatever is above (ignoring triggers).
    bool Clear(engine::Vector3 from, engine::Vector3 to, float radius) const;

    engine::Rigidbody* body() const { return body_; }
    engine::CapsuleCollider* capsule() const { return capsule_; }

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

    static void Reflect(engine::TypeBuilder<ArmouredRigidbody>& t);

private:
    void Postures();
    void Crouching(engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3, engine::Vector3 top);
    void Proning(engine::Vector3 p1, engine::Vector3 p2);
    void Friction();
    void JumpAndLand();
    void ReadInput(float dt);
    void Sprint(float dt);
    void Speeds(float dt);
    void Height(float dt);
    void Lean();
    void GroundCast();
    void SlopeRay();
    void Move();
    void Gravity();
    void PlayLanding();
    void Footfalls(float dt);
    float BodyBottom() const;
    kits::fps::FirstPersonCamera* firstPersonCamera() const;
    engine::GameObject* cameraObject() const;

    engine::Rigidbody* body_ = nullptr;
    engine::CapsuleCollider* capsule_ = nullptr;
    engine::SphereCollider* sphereCol_ = nullptr;
    engine::CapsuleCollider* leanCol_ = nullptr;
    std::shared_ptr<engine::PhysicMaterial> material_;
    engine::Vector3 lastPosition_;
    bool leanClear_ = true;
};

} // namespace game
