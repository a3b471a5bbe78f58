#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/fps/SprintType.h"

#include <memory>

namespace engine {
class AudioClip;
class AudioSource;
class Camera;
} // namespace engine

namespace kits::fps {
class WeaponPivot;
}

namespace game {

class ArmouredGunController;
class ArmouredInputControl;
class ArmouredRigidbody;
class ArmouredWeaponBehaviour;

// Places the held gun in front of the first-person camera and sets the camera's field of view from
// what the player is doing (aiming, running, walking, crouching, standing, jumping, reloading): both
// ease toward their targets, a shot kicks the gun back, the gun sways while idle and leans with
// strafing, and aiming slows the player. It offers the zoom mode that decides how the zoom button
// works; whether the player aims is the vitals' decision.
class ArmouredIronsights : public engine::Behaviour {
    CONVOY_COMPONENT(ArmouredIronsights, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> playerObj;
    engine::Ref<ArmouredRigidbody> FPSWalker;
    engine::Ref<ArmouredGunController> FPSPlayerComponent;
    engine::Ref<ArmouredInputControl> InputComponent;
    engine::Ref<ArmouredWeaponBehaviour> WeaponBehaviorComponent;
    engine::Ref<kits::fps::WeaponPivot> WeaponPivotComponent;
    // The gun's object and its position node; the node's parent is what the pivot turns.
    engine::Ref<engine::GameObject> gunObj;
    engine::Ref<engine::Transform> gun;
    engine::Ref<engine::Transform> pivot;
    engine::Ref<engine::GameObject> WeapCameraObj;
    engine::Ref<engine::AudioSource> aSource;

    zoomType zoomMode = zoomType::both;
    bool dzAiming = false;
    bool reloading = false;
    float defaultFov = 75.0f, sprintFov = 85.0f, weaponCamFovDiff = 20.0f;
    float nextFov = 75.0f, newFov = 75.0f, FovSmoothSpeed = 0.15f, dampFOV = 0.0f;
    engine::Vector3 nextPos, newPos, dampVel;
    float yDampSpeed = 0.0f, yDampSpeedAmt = 0.0f, zDampSpeed = 0.0f;
    float zPosRecNext = 0.0f, zPosRec = 0.0f, recZDamp = 0.0f;
    engine::Vector3 tempGunPos;
    float horizontalGunPosAmt = -0.02f, weaponSprintXPositionAmt = 0.0f, gunup = 0.015f;
    float bobMove = 0.0f, sideMove = 0.0f, idleX = 0.0f, idleY = 0.0f, jumpmove = 0.0f, strafeSideAmt = 0.0f;
    float switchMove = 0.0f, climbMove = 0.0f;
    float side = 0.0f, raise = 0.0f, gunPosSide = 0.0f, gunPosUp = 0.0f, gunPosBack = 0.0f, jumpAmt = 0.0f;
    float gunAnimTime = 0.0f;
    float pivotAmt = 0.0f, dampVel2 = 0.0f, rotateAmtNeutral = 0.0f, pivotBobAmt = 0.0f, deltaAmount = 0.0f;
    std::shared_ptr<engine::AudioClip> sightsUpSnd, sightsDownSnd;
    bool zoomSfxState = true;

    // Whether the gun is in the aim pose this frame.
    bool aimPose() const { return aimPose_; }

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<ArmouredIronsights>& t);

private:
    engine::Camera* camera() const;
    void PostureOffsets(float dt);
    void Pivot(float dt);
    void Pose(float dt);
    engine::Vector3 Unzoomed(float strafe) const;
    void Sound(const std::shared_ptr<engine::AudioClip>& clip);

    engine::Quaternion pivotRest_;
    bool aimPose_ = false;
};

} // namespace game
