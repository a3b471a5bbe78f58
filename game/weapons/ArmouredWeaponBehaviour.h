#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RandomSeed.h"
#include "engine/physics/RaycastHit.h"
#include "kits/weapons/AmmoPickup.h"
#include "kits/weapons/WeaponSwitcher.h"

#include <memory>
#include <random>
#include <string>

namespace engine {
class AudioClip;
class AudioSource;
class CapsuleCollider;
class Light;
class Renderer;
} // namespace engine

namespace game {

class ArmouredWeaponEffects;
class WeaponTable;

// A first-person weapon of the on-foot player (and of the shooter on the van): pistols and rifles,
// guns loaded shell by shell, melee weapons, throwers and launchers. It fires in semi-automatic,
// burst or automatic mode, resolves hit-scan pellets with spread, melee sweeps and launched
// projectiles, deals damage through the targets' one damage interface, reloads by magazine or shell
// by shell, and shows the muzzle flash, tracers, impacts and shells of each shot. It also carries
// what the player's vitals, movement and sights read from the weapon in hand.
class ArmouredWeaponBehaviour : public engine::Behaviour,
                                public kits::weapons::SwitchableWeapon,
                                public kits::weapons::AmmoReceiver {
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

    // ---- what the holder tells the weapon each frame ----
    // The player's input and posture as the weapon needs them; the player's side fills it every
    // frame before the weapon's update (tests may set it directly).
    struct Controls {
        bool fireHold = false;
        bool reloadPress = false;
        bool fireModePress = false;
        bool meleePress = false;
        bool zoomed = false;
        bool sprinting = false;
        bool crouched = false;
        bool moving = false;
        bool hideWeapon = false;
        bool underWater = false;
        bool canBackstab = false;
    };
    Controls controls;

    // ---- links ----
    engine::Ref<engine::GameObject> playerObj;
    engine::Ref<engine::Transform> mainCamTransform; // the first-person camera; this weapon when unset
    engine::Ref<engine::GameObject> weaponMesh;      // the visible model, kicked and lowered
    engine::Ref<ArmouredWeaponEffects> WeaponEffectsComponent;
    engine::Ref<engine::CapsuleCollider> capsule; // the player's, for melee sweeps

    // ---- kind and ammunition ----
    int weaponNumber = 0;
    std::string weaponName; // the gun's name in the event log and the balance table
    std::shared_ptr<WeaponTable> balance;
    int ammo = 150;
    int maxAmmo = 999;
    int bulletsPerClip = 30;
    int bulletsToReload = 50;
    int bulletsLeft = 0;
    bool doReload = true;
    bool nonReloadWeapon = false;
    int bulletsNeeded = 0;
    int bulletsReloaded = 0;
    bool bulletsFinished = false;

    // ---- damage, range, projectiles ----
    int damage = 10;
    float damageAmt = 0.0f;
    int force = 200;
    float range = 100.0f;
    float rangeAmt = 0.0f;
    int projectileCount = 1;
    int hitCount = 0;
    engine::LayerMask bulletMask = engine::LayerMask::DefaultRaycastLayers();
    int projectilePoolIndex = 0; // 0: hit-scan
    float projectileForce = 0.0f;
    bool pullProjectileForce = false;
    float minimumProjForce = 1.5f;
    float projectileForceAmt = 0.0f;
    float fuseTime = 2.0f;
    float shotSpread = 0.0f;
    float shotSpreadAmt = 0.0f;
    bool useRecoilIncrease = false;
    int shotsBeforeRecoil = 4;
    float aimDirRecoilIncrease = 2.0f;
    int bulletsJustFired = 0;
    engine::Vector3 direction;

    // ---- firing state and timing ----
    double nextFireTime = 0.0, lastFireTime = 0.0;
    double schedulingTime = 0.1;
    double firingPauseMinimumTime = 0.05;
    bool canShoot = true;
    float recoveryTime = 0.0f, recoveryTimeAmt = 0.4f;
    float startTime = 0.0f, readyTimeAmt = 0.0f;
    bool cantFireState = false, waterFireState = false;
    bool semiAuto = false, semiState = false;
    bool burstFire = false, burstAndAuto = false;
    int burstShots = 3;
    bool burstState = false, burstHold = false;
    int burstShotsFired = 0;
    bool fireModeSelectable = false, fireModeState = false;
    bool fireableUnderwater = true;
    float firePitch = 1.0f;

    // ---- pull and release (thrown and drawn weapons) ----
    bool fireOnRelease = false;
    bool fireOnReleaseState = false;
    bool doReleaseFire = false;
    float pullTime = 0.5f;
    float maxHoldTime = 3.0f;
    float fireHoldTimer = 0.0f;

    // ---- melee ----
    bool swingSide = false;
    bool allowDownwardMelee = true;
    float meleeAttackTime = 0.3f;
    float offhandMeleeDelay = 0.15f;
    float offhandMeleeRange = 1.5f;
    float offhandMeleeDamage = 100.0f;
    float lastMeleeTime = -16.0f;

    // ---- reload ----
    float reloadTime = 1.75f;
    float reloadStartTime = 0.0f, reloadEndTime = 0.0f;
    bool sprintReloadState = false;
    // The reload state the sights and the player read.
    bool reloading = false;

    // ---- sounds ----
    std::shared_ptr<engine::AudioClip> fireSnd, meleeSnd, emptySnd, reloadSnd, reloadLastSnd, pullSnd;
    float fireVol = 0.9f;
    engine::Ref<engine::AudioSource> firefx, otherfx; // made on the weapon when unset

    // ---- shot effects ----
    engine::Ref<engine::Renderer> muzzleFlash;
    engine::Ref<engine::Light> muzzleLight;
    float muzzleFlashTime = 0.05f;
    float muzzleLightDelay = 0.1f, muzzleLightReduction = 100.0f;
    bool useTracers = true;
    engine::Vector3 tracerOffset{0.05f, -0.05f, 0.5f};
    float tracerDist = 0.0f, tracerSwimDist = 0.0f;

    // ---- shells ----
    bool spawnShell = false;
    int shellRBPoolIndex = -1;
    engine::Ref<engine::Transform> shellEjectPosition, shellEjectPositionZoom;
    float shellEjectDelay = 0.0f;
    engine::Vector3 shellScale = engine::Vector3::One();
    float shellForce = 0.2f;
    float shellUp = 0.75f, shellSide = 1.0f, shellForward = 0.1f;
    float shellRotateUp = 0.25f, shellRotateSide = 0.25f;
    int shellDuration = 5;
    engine::Vector3 shellEjectDirection;

    // ---- firing, reload and melee state that the player reads ----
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

    // ---- operations ----
    // Sets the weapon up from its balance entry and its links; runs at creation.
    void InitializeWeapon();
    // Whether a reload starts; a weapon without a clip never reloads.
    bool CheckForReload();
    // Tries one shot now; nothing happens when a gate is closed.
    void Fire();
    engine::Vector3 SprayDirection();
    // How far a shot may stray right now, as the tangent of the cone's half-width (what
    // SprayDirection draws within): sights, fire mode, crouching and the recoil of a long burst.
    float SpreadNow() const;
    // The same before recoil.
    float BaseSpread() const;
    void HitObject(const engine::RaycastHit& hit, engine::Vector3 directionArg, bool isSecondCast);
    void CancelWeaponPull();
    // An offhand blow with the weapon: any weapon can make one.
    void MeleeAttack();
    engine::Sequence Reload();

    // What the weapon did, for the event log and the HUD.
    struct Tally {
        int shots = 0, hits = 0, kills = 0;
    };
    const Tally& tally() const { return tally_; }
    // The reload batch is unusable (0): reported once, the weapon does not reload.
    bool reloadRefused() const { return reloadRefused_; }
    // Gets the same sequence of spread and pitch every run (tests).
    void SeedRandom(uint32_t seed) { random_.seed(seed); }

    // SwitchableWeapon
    void OnWeaponSelected(float readyAt) override;
    void OnWeaponDeselected() override;
    // AmmoReceiver
    int ammoWeaponNumber() const override { return weaponNumber; }
    bool ammoWeaponSelected() const override;
    int TakeAmmo(int amount) override;

    void Awake() override;
    void OnDisable() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<ArmouredWeaponBehaviour>& t);

private:
    void FireOneShot();
    engine::Sequence MeleeHit(float delay, bool offhand);
    void CastPellet(bool melee);
    void LaunchProjectile();
    void EjectShell();
    void MuzzleFlash();
    void PlayOn(engine::AudioSource* source, const std::shared_ptr<engine::AudioClip>& clip, float volume,
                float pitch = 1.0f);
    void TriggerDispatch();
    void ReloadRules();
    void CancelReload();
    bool InsertBatch();
    void Pose();
    engine::Transform& Camera() const;
    std::string GunName() const;

    Tally tally_;
    bool reloadRefused_ = false;
    bool runDryAsked_ = false;
    float muzzleShownAt_ = -16.0f;
    float meleeUntil_ = -16.0f;
    float kickUntil_ = -16.0f;
    engine::Vector3 meshRest_;
    bool meshRestTaken_ = false;
    engine::SequenceHandle reload_, melee_;
    std::mt19937 random_{engine::NextRandomSeed()};
};

} // namespace game
