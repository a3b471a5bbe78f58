/*
 * Runs one weapon: set-up, trigger handling, shots, hits and reloads. Update reads `controls`,
 * applies the reload rules and passes the trigger to TriggerDispatch, which calls Fire. Fire
 * decides whether a shot is due, then FireOneShot spends a round and casts rays, launches pooled
 * projectiles or schedules a melee hit; rays and blows end in HitObject. Timestamps such as
 * startTime, shootStartTime and lastFireTime tie these steps together, and `reloading` with the
 * `reload_` sequence must be changed together, or a stopped reload could still move rounds.
 */
#include "game/weapons/ArmouredWeaponBehaviour.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/serialize/Fields.h"
#include "game/weapons/ArmouredShellEjection.h"
#include "game/weapons/ArmouredWeaponEffects.h"
#include "game/weapons/ExplosiveObject.h"
#include "game/weapons/SpawnAmmoPickups.h"
#include "game/weapons/WeaponTable.h"
#include "kits/weapons/Damage.h"
#include "kits/weapons/ObjectPool.h"
#include "kits/weapons/Projectiles.h"
#include "kits/weapons/Sound.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace game {

CONVOY_REGISTER(ArmouredWeaponBehaviour)

void ArmouredWeaponBehaviour::Reflect(engine::TypeBuilder<ArmouredWeaponBehaviour>& t) {
    using W = ArmouredWeaponBehaviour;
    t.Field("unarmed", &W::unarmed);
    t.Field("weaponUnzoomXPosition", &W::weaponUnzoomXPosition);
    t.Field("weaponUnzoomYPosition", &W::weaponUnzoomYPosition);
    t.Field("weaponUnzoomZPosition", &W::weaponUnzoomZPosition);
    t.Field("weaponZoomXPosition", &W::weaponZoomXPosition);
    t.Field("weaponZoomYPosition", &W::weaponZoomYPosition);
    t.Field("weaponZoomZPosition", &W::weaponZoomZPosition);
    t.Field("weaponBackstabXPosition", &W::weaponBackstabXPosition);
    t.Field("weaponBackstabYPosition", &W::weaponBackstabYPosition);
    t.Field("weaponBackstabZPosition", &W::weaponBackstabZPosition);
    t.Field("crouchWalkYPosition", &W::crouchWalkYPosition);
    t.Field("weaponCrouchYPosition", &W::weaponCrouchYPosition);
    t.Field("weaponWalkYPosition", &W::weaponWalkYPosition);
    t.Field("weaponSprintXPosition", &W::weaponSprintXPosition);
    t.Field("weaponSprintYPosition", &W::weaponSprintYPosition);
    t.Field("weaponSprintZPosition", &W::weaponSprintZPosition);
    t.Field("zoomFOV", &W::zoomFOV);
    t.Field("zoomFOVDz", &W::zoomFOVDz);
    t.Field("sprintBobAmountX", &W::sprintBobAmountX);
    t.Field("walkBobAmountX", &W::walkBobAmountX);
    t.Field("pivotBob", &W::pivotBob);
    t.Field("strafeSideUnzoom", &W::strafeSideUnzoom);
    t.Field("strafeSideZoom", &W::strafeSideZoom);
    t.Field("strafeSideSprint", &W::strafeSideSprint);
    t.Field("kickBackAmtUnzoom", &W::kickBackAmtUnzoom);
    t.Field("kickBackAmtZoom", &W::kickBackAmtZoom);
    t.Field("pullBackAmt", &W::pullBackAmt);
    t.Field("fireHoldMult", &W::fireHoldMult);
    t.Field("idleSwayAmt", &W::idleSwayAmt);
    t.Field("swimIdleSwayAmt", &W::swimIdleSwayAmt);
    t.Field("zoomIdleSwayAmt", &W::zoomIdleSwayAmt);
    t.Field("shootFromBlock", &W::shootFromBlock);
    t.Field("readyTime", &W::readyTime);
    t.Field("PistolSprintAnim", &W::PistolSprintAnim);
    t.Field("canZoom", &W::canZoom);
    t.Field("canJumpZoom", &W::canJumpZoom);
    t.Field("zoomIsBlock", &W::zoomIsBlock);
    t.Field("onlyBlockMelee", &W::onlyBlockMelee);
    t.Field("hitCancelsBlock", &W::hitCancelsBlock);
    t.Field("blockDefenseAmt", &W::blockDefenseAmt);
    t.Field("blockCoverage", &W::blockCoverage);
    t.Field("blockSound", &W::blockSound);
    t.Field("showAimingCrosshair", &W::showAimingCrosshair);
    t.Field("showZoomedCrosshair", &W::showZoomedCrosshair);
    t.Field("playerObj", &W::playerObj);
    t.Field("mainCamTransform", &W::mainCamTransform);
    t.Field("weaponMesh", &W::weaponMesh);
    t.Field("WeaponEffectsComponent", &W::WeaponEffectsComponent);
    t.Field("capsule", &W::capsule);
    t.Field("weaponNumber", &W::weaponNumber);
    t.Field("weaponName", &W::weaponName);
    t.Field("balance", &W::balance);
    t.Field("ammo", &W::ammo);
    t.Field("maxAmmo", &W::maxAmmo);
    t.Field("bulletsPerClip", &W::bulletsPerClip);
    t.Field("bulletsToReload", &W::bulletsToReload);
    t.Field("bulletsLeft", &W::bulletsLeft);
    t.Field("doReload", &W::doReload);
    t.Field("nonReloadWeapon", &W::nonReloadWeapon);
    t.Field("damage", &W::damage);
    t.Field("force", &W::force);
    t.Field("range", &W::range);
    t.Field("projectileCount", &W::projectileCount);
    t.Field("bulletMask", &W::bulletMask);
    t.Field("projectilePoolIndex", &W::projectilePoolIndex);
    t.Field("projectileForce", &W::projectileForce);
    t.Field("pullProjectileForce", &W::pullProjectileForce);
    t.Field("minimumProjForce", &W::minimumProjForce);
    t.Field("fuseTime", &W::fuseTime);
    t.Field("shotSpread", &W::shotSpread);
    t.Field("useRecoilIncrease", &W::useRecoilIncrease);
    t.Field("shotsBeforeRecoil", &W::shotsBeforeRecoil);
    t.Field("aimDirRecoilIncrease", &W::aimDirRecoilIncrease);
    t.Field("fireRate", &W::fireRate);
    t.Field("schedulingTime", &W::schedulingTime);
    t.Field("semiAuto", &W::semiAuto);
    t.Field("burstFire", &W::burstFire);
    t.Field("burstAndAuto", &W::burstAndAuto);
    t.Field("burstShots", &W::burstShots);
    t.Field("fireModeSelectable", &W::fireModeSelectable);
    t.Field("fireableUnderwater", &W::fireableUnderwater);
    t.Field("fireOnRelease", &W::fireOnRelease);
    t.Field("pullTime", &W::pullTime);
    t.Field("maxHoldTime", &W::maxHoldTime);
    t.Field("meleeSwingDelay", &W::meleeSwingDelay);
    t.Field("allowDownwardMelee", &W::allowDownwardMelee);
    t.Field("meleeAttackTime", &W::meleeAttackTime);
    t.Field("offhandMeleeDelay", &W::offhandMeleeDelay);
    t.Field("offhandMeleeRange", &W::offhandMeleeRange);
    t.Field("offhandMeleeDamage", &W::offhandMeleeDamage);
    t.Field("reloadTime", &W::reloadTime);
    t.Field("reloadLastTime", &W::reloadLastTime);
    t.Field("fireSnd", &W::fireSnd);
    t.Field("meleeSnd", &W::meleeSnd);
    t.Field("emptySnd", &W::emptySnd);
    t.Field("reloadSnd", &W::reloadSnd);
    t.Field("reloadLastSnd", &W::reloadLastSnd);
    t.Field("pullSnd", &W::pullSnd);
    t.Field("fireVol", &W::fireVol);
    t.Field("firefx", &W::firefx);
    t.Field("otherfx", &W::otherfx);
    t.Field("muzzleFlash", &W::muzzleFlash);
    t.Field("muzzleLight", &W::muzzleLight);
    t.Field("muzzleFlashTime", &W::muzzleFlashTime);
    t.Field("muzzleLightDelay", &W::muzzleLightDelay);
    t.Field("muzzleLightReduction", &W::muzzleLightReduction);
    t.Field("useTracers", &W::useTracers);
    t.Field("tracerOffset", &W::tracerOffset);
    t.Field("tracerDist", &W::tracerDist);
    t.Field("tracerSwimDist", &W::tracerSwimDist);
    t.Field("spawnShell", &W::spawnShell);
    t.Field("shellRBPoolIndex", &W::shellRBPoolIndex);
    t.Field("shellEjectPosition", &W::shellEjectPosition);
    t.Field("shellEjectPositionZoom", &W::shellEjectPositionZoom);
    t.Field("shellEjectDelay", &W::shellEjectDelay);
    t.Field("shellScale", &W::shellScale);
    t.Field("shellForce", &W::shellForce);
    t.Field("shellUp", &W::shellUp);
    t.Field("shellSide", &W::shellSide);
    t.Field("shellForward", &W::shellForward);
    t.Field("shellRotateUp", &W::shellRotateUp);
    t.Field("shellRotateSide", &W::shellRotateSide);
    t.Field("shellDuration", &W::shellDuration);
    t.Operation("CheckForReload", &W::CheckForReload);
    t.Operation("Fire", &W::Fire);
    t.Operation("CancelWeaponPull", &W::CancelWeaponPull);
    t.Operation("MeleeAttack", &W::MeleeAttack);
    t.Operation("InitializeWeapon", &W::InitializeWeapon);
    t.Operation("Reload", &W::Reload);
}

namespace {
float Now() { return engine::Time::Now(); }
} // namespace

// Aim, spread and the origin of a shot all come from this transform. A weapon with no camera set,
// such as a mounted one, therefore shoots along its own forward axis.
engine::Transform& ArmouredWeaponBehaviour::Camera() const {
    if (engine::Transform* cam = mainCamTransform.get()) return *cam;
    return transform();
}

// The result also seeds the spray in InitializeWeapon, so renaming a weapon changes its pattern as
// well as its log lines.
std::string ArmouredWeaponBehaviour::GunName() const { return weaponName.empty() ? gameObject().name() : weaponName; }

// ---- set-up ----

void ArmouredWeaponBehaviour::Awake() { InitializeWeapon(); }

void ArmouredWeaponBehaviour::InitializeWeapon() {
    // A row found in the table overwrites the fields and fills the clip; a missing row is logged
    // and the fields stay as they are. This runs before the range checks below, so values from the
    // table are corrected as well.
    if (balance && !weaponName.empty()) {
        if (const WeaponStats* s = balance->Find(weaponName)) {
            damage = s->damage;
            projectileCount = s->projectileCount;
            fireRate = s->fireRate;
            shotSpread = s->shotSpread;
            range = s->range;
            force = s->force;
            bulletsPerClip = s->bulletsPerClip;
            bulletsToReload = s->bulletsToReload;
            ammo = s->ammo;
            maxAmmo = s->maxAmmo;
            reloadTime = s->reloadTime;
            semiAuto = s->semiAuto;
            burstFire = s->burstFire;
            burstShots = s->burstShots;
            useRecoilIncrease = s->useRecoilIncrease;
            bulletsLeft = bulletsPerClip;
        } else {
            engine::Log::Error("weapon '", gameObject().name(), "': no '", weaponName, "' in ", balance->path);
        }
    }
    if (fireRate <= 0.0f) {
        engine::Log::Error("weapon '", GunName(), "': fireRate ", fireRate, " would fire every frame; using 0.02");
        fireRate = 0.02f;
    }
    // Upper bounds are settled before they are used, since std::clamp needs its low bound no
    // higher than its high one. With maxAmmo -5 and ammo 30 both end at 0. A clip holds at least
    // one round, and bulletsToReload 50 with a clip of 30 becomes 30, which makes it a magazine
    // weapon.
    maxAmmo = std::max(0, maxAmmo);
    ammo = std::clamp(ammo, 0, maxAmmo);
    bulletsPerClip = std::max(1, bulletsPerClip);
    bulletsToReload = std::clamp(bulletsToReload, 0, bulletsPerClip);
    // A melee weapon starts with a full clip, and its swings spend nothing, so with doReload set
    // it keeps passing Fire's empty check.
    bulletsLeft = meleeSwingDelay > 0.0f ? bulletsPerClip : std::clamp(bulletsLeft, 0, bulletsPerClip);
    // A batch of nothing would restart the reload for ever.
    reloadRefused_ = doReload && bulletsToReload < 1;
    if (reloadRefused_)
        engine::Log::Error("weapon '", GunName(), "': bulletsToReload is 0, so it cannot reload; reloads are refused");
    // The same gun sprays the same way every run, so scripted runs and replays repeat exactly.
    random_.seed(static_cast<uint32_t>(std::hash<std::string>{}(GunName())) ^ static_cast<uint32_t>(weaponNumber));
    shotSpreadAmt = shotSpread;
    firingPauseMinimumTime = fireRate;
    recoveryTimeAmt = PistolSprintAnim ? 0.2f : 0.4f;
    // Times in the past keep the first shot from waiting on an earlier one: at time 0 with
    // fireRate 0.1, 0 is already later than -16 + 0.1, so Fire makes the shot due at once.
    shootStartTime = -1.0f;
    lastFireTime = nextFireTime = -16.0;
    if (!firefx) {
        firefx = gameObject().AddComponent<engine::AudioSource>();
        firefx->playOnAwake = false;
    }
    if (!otherfx) {
        otherfx = gameObject().AddComponent<engine::AudioSource>();
        otherfx->playOnAwake = false;
    }
    // The rest position is taken once. A second InitializeWeapon could find the mesh in the middle
    // of a kick, and Pose would then treat that offset as home.
    if (engine::GameObject* mesh = weaponMesh.get(); mesh && !meshRestTaken_) {
        meshRest_ = mesh->transform().localPosition();
        meshRestTaken_ = true;
    }
    if (muzzleFlash) muzzleFlash->SetEnabled(false);
}

// ---- per frame ----

void ArmouredWeaponBehaviour::Update() {
    engine::Transform& cam = Camera();
    weaponLookDirection = cam.forward();
    float now = Now();

    // The flash shows for a moment; the light lingers and fades.
    if (engine::Renderer* flash = muzzleFlash.get(); flash && flash->enabled() && now > muzzleShownAt_ + muzzleFlashTime)
        flash->SetEnabled(false);
    // MuzzleFlash sets the intensity to 8 and this takes off muzzleLightReduction per second after
    // the delay. At a reduction of 100 the light is out in 0.08 s, and it is held at zero from
    // there.
    if (engine::Light* light = muzzleLight.get(); light && now > muzzleShownAt_ + muzzleLightDelay)
        light->SetIntensity(std::max(0.0f, light->intensity - muzzleLightReduction * engine::Time::DeltaTime()));

    // The flash and light above still die down for an unarmed entry; the rest applies to real
    // weapons. ReloadRules runs before the lowering check, so it sees canShoot as the previous
    // frame left it.
    if (unarmed) return;
    lastReload = now < reloadLastStartTime + reloadLastTime;
    ReloadRules();

    // Lowered while sprinting (unless aiming), up again after a short recovery.
    bool lowered = controls.hideWeapon || (controls.sprinting && controls.moving && !controls.zoomed);
    // Raising the weapon stamps recoveryTime, and Fire then waits recoveryTimeAmt, 0.4 s or 0.2 s
    // with PistolSprintAnim. A sprint that ends at 12.0 s allows an ordinary shot after 12.4 s; a
    // released throw or an offhand blow does not wait.
    if (lowered) {
        canShoot = false;
    } else if (!canShoot) {
        canShoot = true;
        recoveryTime = now;
    }

    // Reload key.
    if (controls.reloadPress && !reloading && ammo > 0 && doReload && bulletsLeft < bulletsPerClip &&
        now > shootStartTime + fireRate && !controls.fireHold) {
        sprintReloadState = true;
        reload_ = StartSequence("Reload", Reload());
    }

    // Offhand melee.
    meleeActive = now < meleeUntil_;
    // MeleeAttack stamps lastMeleeTime and meleeUntil_ together, so meleeAttackTime is both how
    // long the blow counts as active and the shortest gap before the next press is accepted.
    if (controls.meleePress && allowDownwardMelee && !meleeActive && !reloading && now > lastMeleeTime + meleeAttackTime)
        MeleeAttack();

    // Fire-mode switch, one step per press: semi -> (burst ->) automatic -> semi.
    if (controls.fireModePress) {
        // With burstAndAuto the cycle is semi, burst, automatic. Without it a press toggles
        // between semi and one other mode: burst if burstFire is set, automatic if not. Any burst
        // under way is dropped so that its count can't leak into the new mode.
        if (fireModeState && canShoot && !reloading && fireModeSelectable) {
            burstState = false;
            burstShotsFired = 0;
            if (semiAuto) {
                semiAuto = false;
                if (burstAndAuto && !burstFire) burstFire = true;
            } else if (burstAndAuto && burstFire) {
                burstFire = false;
            } else {
                semiAuto = true;
            }
            PlayOn(otherfx.get(), emptySnd, 1.0f);
            engine::EventLog::Write("weapon " + GunName() + " mode " +
                                    (semiAuto ? "semi" : burstFire ? "burst" : "auto"));
        }
        // The latch closes even when the switch was refused, so holding the button through a
        // reload does not change the mode once the reload ends.
        fireModeState = false;
    } else {
        fireModeState = true;
    }

    // The empty click: once per press of the trigger on a weapon with nothing left to load.
    if (!controls.fireHold) {
        // cantFireState allows one click per pull and is rearmed here by letting go of the
        // trigger. Fire shares it for the click of a weapon that can't shoot underwater.
        cantFireState = true;
        waterFireState = false;
    } else if (cantFireState && canShoot && doReload && bulletsLeft < 1 && ammo < 1 && meleeSwingDelay == 0.0f) {
        PlayOn(otherfx.get(), emptySnd, 1.0f);
        shooting = false;
        cantFireState = false;
    }

    TriggerDispatch();

    // bulletsJustFired drives the growth of the spread in SpreadNow. A pause longer than fireRate
    // + 0.2 s starts it again from zero, so at fireRate 0.1 a gap of just over 0.3 s is enough.
    if (now - shootStartTime > 0.2f) shooting = false;
    if (now - shootStartTime > fireRate + 0.2f) bulletsJustFired = 0;
    Pose();
}

// Turns the held trigger into calls to Fire according to the fire mode. Automatic fire and a
// running burst call it every frame and rely on its shot clock to turn down the calls that come
// too early.
void ArmouredWeaponBehaviour::TriggerDispatch() {
    float now = Now();
    if (fireOnRelease) {
        // Pull while held, let go to throw: the longer the pull, the harder (up to maxHoldTime).
        if (controls.fireHold) {
            if (!fireOnReleaseState && canShoot && !reloading && (bulletsLeft > 0 || (!doReload && ammo > 0))) {
                fireOnReleaseState = true;
                fireHoldTimer = 0.0f;
                PlayOn(otherfx.get(), pullSnd, 1.0f);
            }
            // The pull is a fraction of maxHoldTime: 0.5 s held out of 2 s gives 0.25, and
            // anything past 2 s stays at 1. A maxHoldTime of zero counts as a full pull and avoids
            // the division.
            if (fireOnReleaseState) {
                fireHoldTimer += engine::Time::DeltaTime();
                fireHoldMult = maxHoldTime > 0.0f ? std::clamp(fireHoldTimer / maxHoldTime, 0.0f, 1.0f) : 1.0f;
            }
        } else if (fireOnReleaseState) {
            fireOnReleaseState = false;
            // A pull shorter than pullTime is dropped without a throw. doReleaseFire lets the
            // throw pass Fire's canShoot and recovery checks. The pull is cancelled only after
            // Fire, because LaunchProjectile reads fireHoldMult.
            if (fireHoldTimer >= pullTime) {
                doReleaseFire = true;
                Fire();
            }
            CancelWeaponPull();
        }
        return;
    }
    if (!controls.fireHold || meleeActive) {
        semiState = false;
        burstHold = false;
    } else if (semiAuto) {
        // semiState is set after the call because Fire refuses a semi-automatic shot while it is
        // set. It stays set until the trigger is let go, which gives one attempt per press.
        if (!semiState) {
            Fire();
            semiState = true;
        }
    } else if (burstFire) {
        // burstHold stays set until the trigger is released, so holding it down gives one burst
        // instead of a chain of them.
        if (!burstState && !burstHold) {
            burstState = true;
            burstHold = burstShotsFired < burstShots;
        }
    } else {
        Fire();
    }
    // This stands outside the trigger test, so a burst runs to its end after the trigger is let
    // go. FireOneShot counts the shots really made, so calls the shot clock turns down don't use
    // up the burst. Lowering the weapon or starting a reload ends it early.
    if (burstState && burstFire) {
        if (!canShoot || reloading || now <= startTime + readyTimeAmt) {
            burstState = false;
            burstShotsFired = 0;
        } else if (burstShotsFired < burstShots) {
            Fire();
        } else {
            burstState = false;
            burstShotsFired = 0;
        }
    }
}

// ---- firing ----

void ArmouredWeaponBehaviour::Fire() {
    // Passes a series of checks before anything is changed: rounds, water, reload state, readiness
    // and then the shot clock. A refused call therefore spends no round and leaves the clock's
    // last shot alone, which is why callers may try every frame.
    if (unarmed) return;
    bool melee = meleeActive || meleeSwingDelay != 0.0f;
    float now = Now();
    if (!meleeActive) {
        // A weapon with a clip needs a round in the clip; one without draws straight on the
        // reserve. An offhand blow skips the test because it costs no round.
        if (doReload ? bulletsLeft <= 0 : ammo <= 0) return;
        if (semiAuto && semiState) return;
    }
    if (controls.underWater && !melee && !fireableUnderwater) {
        if (cantFireState) {
            PlayOn(otherfx.get(), emptySnd, 1.0f);
            cantFireState = false;
            waterFireState = true;
        }
        return;
    }
    // A batch smaller than the clip marks a weapon loaded shell by shell: 1 into 8 is one, 30 into
    // 30 is a magazine. With a batch of 1, a shot can break into the reload once two rounds are in
    // the clip; with a batch of 2 it takes four.
    bool shellWeapon = bulletsToReload < bulletsPerClip;
    if ((shellWeapon || reloading) && !meleeActive && (doReload || ammo <= 0)) {
        if (!shellWeapon) return; // a magazine cannot fire while it is being changed
        if (!reloading && bulletsLeft <= 0) return;
        // A shell or two in: firing ends the reload.
        if (reloading && bulletsLeft < std::max(1, 2 * bulletsToReload)) return;
    }
    if (!canShoot && !doReleaseFire && !meleeActive) return;
    if (!(now > recoveryTime + recoveryTimeAmt || doReleaseFire || meleeActive)) return;
    if (!(now > startTime + readyTimeAmt)) return;

    // The shot clock keeps the gun's rate over many frames: each shot is due fireRate after the last.
    double time = now;
    // Take fireRate 0.1, schedulingTime 0.02 and a shot at 1.00, so the next is due at 1.10. A
    // frame at 1.09 may fire, and the following shot is still due at 1.20, so firing early doesn't
    // speed up the gun. A frame at 1.13 is past the pause limit and restarts the clock from 1.13.
    // Anything before 1.08 is refused.
    if (time < lastFireTime + fireRate * 0.8) return;
    if (time > lastFireTime + firingPauseMinimumTime) nextFireTime = time;
    // In slow motion the early allowance is dropped: a full fireRate must pass since the last shot
    // actually started.
    if (engine::Time::TimeScale() < 1.0f && now < shootStartTime + fireRate) return;
    if (!(time > nextFireTime - schedulingTime)) return;

    firePitch = kits::weapons::Uniform(random_, 0.96f, 1.0f);
    if (melee)
        PlayOn(firefx.get(), meleeSnd, fireVol, firePitch);
    else
        PlayOn(firefx.get(), fireSnd, fireVol, firePitch);
    lastFireTime = nextFireTime;
    nextFireTime += fireRate;
    if (shellWeapon) {
        bulletsReloaded = 0;
        reloadStartTime = reloadEndTime = reloadLastStartTime = -16.0f;
    }
    // The reload has to stop before the shot, or the waiting sequence would wake later and move
    // rounds into the clip after `reloading` was cleared.
    StopSequence(reload_);
    reloading = false;
    if (otherfx) otherfx->clip.reset();
    if (!melee) {
        ++bulletsJustFired;
        MuzzleFlash();
        if (spawnShell) EjectShell();
    }
    shootStartTime = now;
    shooting = true;
    doReleaseFire = false;
    FireOneShot();
}

// Carries out a shot that Fire has already approved, so it checks neither rounds nor timing. A
// firearm acts at once; a melee weapon only starts its swing here, and MeleeHit lands it later.
void ArmouredWeaponBehaviour::FireOneShot() {
    hitCount = 0;
    RocketConfig* rocket = GetComponent<RocketConfig>();
    if (rocket) rocket->BeforeShot();
    bool melee = meleeActive || meleeSwingDelay != 0.0f;
    // Swings count as shots too, when they start and whether or not they land. ArmourGun compares
    // this number before and after Fire to learn whether a shot was made.
    ++tally_.shots;
    if (!melee) {
        // The kick ends before the next shot is due, so that each one shows: 0.08 s at fireRate
        // 0.1. Slower guns stop at 0.12 s.
        kickUntil_ = Now() + std::min(0.12f, fireRate * 0.8f);
        // One round a shot: the clip empties and the reloads, pickups and offers have their turn.
        if (doReload)
            --bulletsLeft;
        else
            --ammo;
        // bulletsFinished makes the log line and the pickup request happen once per drought;
        // TakeAmmo clears it when rounds come in.
        if (bulletsLeft < 1 && ammo < 1 && !bulletsFinished) {
            bulletsFinished = true;
            engine::EventLog::Write("weapon " + GunName() + " ran dry");
            RequestAmmoPickup(*this);
        }
        if (burstFire) ++burstShotsFired;
        // Each projectile gets its own direction, though the whole charge cost one round. Pool
        // index 0 means an instant ray, so a launched projectile needs a pool entry other than 0.
        for (int i = 0; i < projectileCount; ++i) {
            direction = SprayDirection();
            if (projectilePoolIndex == 0)
                CastPellet(false);
            else
                LaunchProjectile();
        }
        if (rocket && bulletsLeft >= 0 && ammo >= 0) rocket->Launched();
        return;
    }
    // A blade or a blow: left and right in turn, always from the right where a backstab is possible.
    bool offhand = meleeActive;
    if (!offhand) {
        bool left = !swingSide && !controls.canBackstab;
        swingSide = left;
        engine::EventLog::Write("weapon " + GunName() + " swings " + (left ? "left" : "right"));
    }
    float delay = offhand ? offhandMeleeDelay : meleeSwingDelay;
    if (controls.sprinting && offhand) delay += 0.15f;
    // A new blow replaces one still waiting out its delay, so at most one hit is pending.
    StopSequence(melee_);
    melee_ = StartSequence(MeleeHit(delay, offhand));
}

// The direction is taken after the delay, so the blow lands where the camera looks at that moment
// and not where it looked when the swing began. rangeAmt has to be set before CastPellet, whose
// melee branch reads it.
engine::Sequence ArmouredWeaponBehaviour::MeleeHit(float delay, bool offhand) {
    if (delay > 0.0f) co_await engine::WaitSeconds(delay);
    direction = SprayDirection();
    rangeAmt = offhand ? offhandMeleeRange : range;
    CastPellet(true);
}

// meleeActive must be set before Fire, which then skips the ammo and recovery checks and treats
// the shot as a blow. Update clears it once meleeUntil_ has passed. A throw being pulled is given
// up, and moving lastFireTime far back makes the blow due at once.
void ArmouredWeaponBehaviour::MeleeAttack() {
    float now = Now();
    lastMeleeTime = now;
    meleeUntil_ = now + meleeAttackTime;
    meleeActive = true;
    CancelWeaponPull();
    // An offhand blow goes through the shot clock like any shot, without a round.
    lastFireTime = -16.0;
    Fire();
}

// With shotSpread 0.06, an automatic weapon has 0.06 from the hip and 0.02 zoomed; a selectable
// one switched to semi has 0.03 and 0.012. Crouching takes a quarter off, so 0.02 becomes 0.015.
// Zooming does not tighten a melee weapon.
float ArmouredWeaponBehaviour::BaseSpread() const {
    bool firearm = meleeSwingDelay == 0.0f;
    float base;
    if (controls.zoomed && firearm)
        base = fireModeSelectable && semiAuto ? shotSpread / 5.0f : shotSpread / 3.0f;
    else
        base = fireModeSelectable && semiAuto ? shotSpread * 0.5f : shotSpread;
    return controls.crouched ? base * 0.75f : base;
}

// The factor is 1.2 for the first shotsBeforeRecoil shots and then grows as a power. With
// shotsBeforeRecoil 3 and aimDirRecoilIncrease 2, the fifth shot gives (5 - 3 + 1) to the power
// 0.6, about 1.93. Fire counts the current shot before this is read. An aimDirRecoilIncrease of
// zero or less keeps 1.2 and avoids the division.
float ArmouredWeaponBehaviour::SpreadNow() const {
    float g = 1.0f;
    if (useRecoilIncrease) {
        if (bulletsJustFired <= shotsBeforeRecoil || aimDirRecoilIncrease <= 0.0f)
            g = 1.2f;
        else
            g = std::pow(static_cast<float>(bulletsJustFired - shotsBeforeRecoil + 1), 1.2f / aimDirRecoilIncrease);
    }
    return g * BaseSpread();
}

engine::Vector3 ArmouredWeaponBehaviour::SprayDirection() {
    shotSpreadAmt = BaseSpread();
    const float spread = SpreadNow();
    float r1 = kits::weapons::Uniform(random_, 0.0f, 1.0f), r2 = kits::weapons::Uniform(random_, 0.0f, 1.0f);
    return Camera().TransformDirection({spread * (1 - 2 * r1), spread * (1 - 2 * r2), 1.0f});
}

namespace {
constexpr engine::QueryTriggerInteraction kSolidOnly = engine::QueryTriggerInteraction::Ignore;
} // namespace

void ArmouredWeaponBehaviour::CastPellet(bool melee) {
    engine::Transform& cam = Camera();
    // The shot starts at the camera, not at the muzzle, so it follows the line of sight even where
    // the model sits off to the side.
    engine::Vector3 origin = cam.position();
    engine::Vector3 dir = direction.Normalized();
    engine::RaycastHit hit;
    if (!melee) {
        // Each pellet flies where its spread sends it: a shotgun's charge opens out. Trigger volumes
        // (a checkpoint's gate, a pickup's reach) stop no bullet.
        bool hitSomething = engine::Physics::Raycast(origin, dir, hit, range, bulletMask, kSolidOnly);
        if (hitSomething) HitObject(hit, dir, false);
        if (useTracers)
            if (ArmouredWeaponEffects* fx = WeaponEffectsComponent.get()) {
                engine::Vector3 from = origin + cam.right() * tracerOffset.x + cam.up() * tracerOffset.y +
                                       weaponLookDirection * tracerOffset.z;
                // The tracer starts at an offset from the camera, so after a hit it is turned
                // towards the struck point and cut to that distance. After a miss it runs along
                // the shot for the full range.
                float reach = hitSomething ? (hit.point - from).Magnitude() : range;
                fx->BulletTracers(hitSomething ? (hit.point - from).Normalized() : dir, from, tracerDist,
                                  tracerSwimDist, true, reach, controls.underWater);
            }
        return;
    }
    // A blow first sweeps a sphere, 0.12 in radius when no capsule is set, over one and a half
    // times its range, then tries a thin ray over the plain range. The second test runs only if
    // the first found nothing, so one swing delivers at most one hit.
    float radius = (capsule ? capsule->radius() : 0.4f) * 0.3f;
    float reach = rangeAmt * 1.5f;
    if (engine::Physics::SphereCast(origin, radius, dir, hit, reach, bulletMask, kSolidOnly) ||
        engine::Physics::Raycast(origin, dir, hit, rangeAmt, bulletMask, kSolidOnly))
        HitObject(hit, dir, false);
}

void ArmouredWeaponBehaviour::LaunchProjectile() {
    kits::weapons::ObjectPool* pool = kits::weapons::ObjectPool::instance.get();
    if (!pool) {
        engine::Log::Error("weapon '", GunName(), "': no object pool for its projectile");
        return;
    }
    engine::Transform& cam = Camera();
    engine::GameObject* p = pool->SpawnPooledObject(projectilePoolIndex, cam.position() + cam.forward() * 0.5f,
                                                    cam.rotation());
    if (!p) return;
    // The projectile appears half a unit in front of the camera, where it could touch the
    // shooter's own capsule, so collisions between the two are switched off before it is pushed.
    if (engine::Collider* body = capsule.get())
        for (engine::Collider* c : p->GetComponentsInChildren<engine::Collider>())
            engine::Physics::IgnoreCollision(*c, *body);
    if (auto* arrow = p->GetComponent<kits::weapons::Arrow>()) {
        arrow->InitializeProjectile();
        arrow->addedDamage = arrow->baseAddedDamage * fireHoldMult;
        arrow->velFactor = fireHoldMult;
        arrow->poolIndex = projectilePoolIndex;
        arrow->shooter = &transform();
    }
    if (auto* rb = p->GetComponent<engine::Rigidbody>()) {
        // A pooled body may still have the speed of its last flight, so it is stopped before the
        // new impulse. With pullProjectileForce, a force of 20, a half pull and a minimum of 5
        // give 15.
        rb->SetVelocity({});
        rb->SetAngularVelocity({});
        projectileForceAmt = pullProjectileForce ? projectileForce * fireHoldMult + minimumProjForce : projectileForce;
        rb->AddForce(direction.Normalized() * projectileForceAmt, engine::ForceMode::Impulse);
    }
    if (auto* rocket = p->GetComponent<kits::weapons::Rocket>()) {
        // It leaves along the shot's line (the sights), not along the camera's axis.
        p->transform().SetRotation(engine::Quaternion::LookRotation(direction.Normalized()));
        rocket->poolIndex = projectilePoolIndex;
        rocket->range = range;
        rocket->shooter = &transform();
    }
    // With fuseTime 3, no pull leaves 3.2 s, a half pull 1.7 s and a full one 0.2 s, so the fuse
    // never starts at zero.
    if (auto* grenade = p->GetComponent<kits::weapons::Grenade>()) {
        // A longer pull leaves less of the fuse.
        grenade->fuseTime = fuseTime * (1.0f - fireHoldMult) + 0.2f;
        grenade->poolIndex = projectilePoolIndex;
        grenade->thrower = &transform();
    }
    fireHoldTimer = 0.0f;
    fireHoldMult = 0.0f;
}

void ArmouredWeaponBehaviour::HitObject(const engine::RaycastHit& hit, engine::Vector3 directionArg, bool isSecondCast) {
    engine::GameObject* target = hit.gameObject();
    if (!target) return;
    // Only bodies that move under physics with gravity are pushed. The impulse is a hundredth of
    // `force`, so 250 gives 2.5.
    if (engine::Rigidbody* rb = hit.rigidbody; rb && rb->useGravity() && !rb->isKinematic())
        rb->AddForceAtPosition(directionArg.Normalized() * (static_cast<float>(force) / 100.0f), hit.point,
                               engine::ForceMode::Impulse);
    bool meleeAttack = meleeSwingDelay != 0.0f || meleeActive;
    damageAmt = meleeActive ? offhandMeleeDamage : static_cast<float>(damage);
    kits::weapons::Damage d;
    d.amount = damageAmt;
    d.direction = directionArg;
    d.attackerPosition = Camera().position();
    d.point = hit.point;
    d.attacker = &transform();
    d.fromPlayer = true;
    d.melee = meleeAttack;
    kits::weapons::HitResult r = kits::weapons::DeliverHit(*target, d);
    // Anything struck counts as a hit, walls included, and each pellet counts by itself. Kills and
    // the player's UpdateHitTime message depend on DeliverHit having reached a target.
    ++tally_.hits;
    engine::EventLog::Write("hit " + target->name() + " (" + (r.targets > 0 ? r.firstTarget : target->tag().c_str()) +
                            ") with " + GunName());
    if (r.targets > 0) {
        if (r.killed) {
            ++tally_.kills;
            engine::EventLog::Write("killed " + target->name() + " with " + GunName());
        }
        if (engine::GameObject* player = playerObj.get())
            player->SendMessage("UpdateHitTime", {}, engine::SendOptions::DontRequireReceiver);
    }
    if (isSecondCast) return;
    ArmouredWeaponEffects* fx = WeaponEffectsComponent.get();
    if (!fx) return;
    if (target->CompareTag("Flesh")) {
        // A charge of pellets draws three wounds at most.
        if (++hitCount > 3) return;
        // The effect is drawn 0.2 back towards the camera from the struck point. hitCount is
        // cleared at the start of FireOneShot, so the limit applies to one charge.
        fx->ImpactEffects(hit.collider, hit.point - Camera().forward() * 0.2f, false, meleeAttack, hit.normal);
        return;
    }
    fx->ImpactEffects(hit.collider, hit.point, false, meleeAttack, hit.normal);
    // Bullet marks go on solid surfaces only; flesh has already returned above.
    if (hit.collider && !hit.collider->isTrigger()) fx->BulletMarks(hit, meleeAttack);
}

// The time stamped here is what Update measures against to hide the flash and fade the light. A
// random roll about the forward axis keeps successive flashes from looking the same.
void ArmouredWeaponBehaviour::MuzzleFlash() {
    muzzleShownAt_ = Now();
    if (engine::Renderer* flash = muzzleFlash.get()) {
        flash->SetEnabled(true);
        flash->transform().SetLocalRotation(
            engine::Quaternion::AngleAxis(kits::weapons::Uniform(random_, 0.0f, 360.0f), engine::Vector3::Forward()));
    }
    if (engine::Light* light = muzzleLight.get()) light->SetIntensity(8.0f);
}

void ArmouredWeaponBehaviour::EjectShell() {
    kits::weapons::ObjectPool* pool = kits::weapons::ObjectPool::instance.get();
    // The zoomed port is used only while aiming and only if it is set; otherwise the ordinary one
    // serves. With no port, no pool or a negative pool index no case is thrown, and the shot
    // carries on.
    engine::Transform* port = controls.zoomed && shellEjectPositionZoom ? shellEjectPositionZoom.get()
                                                                          : shellEjectPosition.get();
    if (!pool || !port || shellRBPoolIndex < 0) return;
    engine::GameObject* shell = pool->SpawnPooledObject(shellRBPoolIndex, port->position(), port->rotation());
    if (!shell) return;
    auto* case_ = shell->GetComponent<ArmouredShellEjection>();
    auto* rb = shell->GetComponent<engine::Rigidbody>();
    shell->transform().SetLocalScale(shellScale);
    shellEjectDirection = {shellSide * kits::weapons::Uniform(random_, 0.7f, 1.1f),
                           shellUp * kits::weapons::Uniform(random_, 0.6f, 1.1f),
                           shellForward * kits::weapons::Uniform(random_, 0.4f, 0.6f)};
    // These references are filled in before InitializeShell, which needs the rigidbody to set the
    // spin. The carrier's body is searched for from the weapon's parent upwards, so a body on the
    // weapon itself isn't taken for the vehicle.
    if (case_) {
        case_->WeaponBehaviorComponent = this;
        case_->RigidbodyComponent = rb;
        // A gun on a moving van throws its cases off at the van's speed.
        engine::Transform* up = transform().parent();
        case_->PlayerRigidbodyComponent = up ? up->gameObject().GetComponentInParent<engine::Rigidbody>() : nullptr;
        case_->gunObj = &gameObject();
        case_->playerObj = playerObj.get();
        case_->RBPoolIndex = shellRBPoolIndex;
        case_->InitializeShell(shellRotateUp, shellRotateSide, shellDuration, port->parent());
    }
    // The throw follows InitializeShell because that call zeroes the body's velocity.
    if (rb) rb->AddForce(transform().TransformDirection(shellEjectDirection) * shellForce, engine::ForceMode::Impulse);
}

void ArmouredWeaponBehaviour::PlayOn(engine::AudioSource* source, const std::shared_ptr<engine::AudioClip>& clip,
                                     float volume, float pitch) {
    // Read at the moment of playing; silence plays nothing (and never divides by it).
    float v = kits::weapons::EffectsVolume() * volume;
    if (!source || !clip || v <= 0.0f) return;
    // The pitch follows the time scale, so at half speed a sound starts at half its pitch.
    source->pitch = pitch * engine::Time::TimeScale();
    source->PlayOneShot(clip, v);
}

void ArmouredWeaponBehaviour::CancelWeaponPull() {
    fireOnReleaseState = false;
    fireHoldTimer = 0.0f;
    fireHoldMult = 0.0f;
}

// ---- reload ----

void ArmouredWeaponBehaviour::ReloadRules() {
    // Called by Update each frame. Hiding the weapon cancels a reload, holding the trigger ends a
    // shell reload once two full batches are in and the last has had its reloadTime, and an empty
    // clip starts a reload by itself.
    float now = Now();
    if (!doReload || meleeActive) return;
    if (controls.hideWeapon) {
        CancelReload();
        return;
    }
    bool shellWeapon = bulletsToReload < bulletsPerClip;
    if (controls.fireHold && shellWeapon && reloading && bulletsReloaded >= 2 * bulletsToReload &&
        now > reloadEndTime + reloadTime) {
        CancelReload();
        return;
    }
    // The wait of one fireRate lets the last shot finish first. Reload may still turn the request
    // down, while sprinting for example; `reloading` then stays false and this rule tries again
    // next frame.
    if (bulletsLeft < 1 && now > shootStartTime + fireRate && canShoot && ammo > 0 && !reloading &&
        now > startTime + readyTimeAmt && !reloadRefused_)
        reload_ = StartSequence("Reload", Reload());
}

void ArmouredWeaponBehaviour::CancelReload() {
    if (!reloading) return;
    reloading = false;
    StopSequence(reload_);
    bool shellWeapon = bulletsToReload < bulletsPerClip;
    // Shells were moved from the reserve batch by batch, so there is nothing left to settle and
    // just the counters are cleared.
    if (shellWeapon) {
        bulletsReloaded = 0;
        reloadStartTime = reloadEndTime = reloadLastStartTime = -16.0f;
        return;
    }
    // A magazine more than half way in stays in.
    if (Now() - reloadStartTime > reloadTime * 0.5f && !sprintReloadState) {
        // With a clip of 30, 4 left and 20 in reserve, 26 are needed, so all 20 go in: 24 in the
        // clip, none in reserve.
        bulletsNeeded = bulletsPerClip - bulletsLeft;
        if (ammo < bulletsNeeded) {
            bulletsLeft += ammo;
            ammo = 0;
        } else {
            ammo -= bulletsNeeded;
            bulletsLeft = bulletsPerClip;
        }
        sprintReloadState = true;
    }
    if (otherfx) otherfx->Stop();
}

// Returns true when it started the reload sequence. Reload makes further checks of its own, so a
// true result doesn't promise that rounds will move.
bool ArmouredWeaponBehaviour::CheckForReload() {
    if (reloading || ammo <= 0 || !doReload || bulletsLeft >= bulletsPerClip || Now() <= shootStartTime + fireRate ||
        controls.fireHold || reloadRefused_)
        return false;
    sprintReloadState = true;
    reload_ = StartSequence("Reload", Reload());
    return true;
}

// Inserts one batch of shells; false when the clip was already full.
bool ArmouredWeaponBehaviour::InsertBatch() {
    // The batch is cut to the free space and then to the reserve: 7 of 8 loaded, a batch of 2 and
    // 5 in reserve moves one round. Clip and reserve together always keep the same total.
    bulletsNeeded = bulletsPerClip - bulletsLeft;
    if (bulletsNeeded <= 0) return false;
    int batch = std::min(bulletsNeeded, bulletsToReload);
    int took = std::min(batch, ammo);
    ammo -= took;
    bulletsLeft += took;
    bulletsReloaded += took;
    return true;
}

engine::Sequence ArmouredWeaponBehaviour::Reload() {
    // The checks come before `reloading` is set, so a refused reload leaves no trace. They are
    // repeated here because Reload is started from several places and is also registered as an
    // operation.
    if (reloadRefused_) co_return;
    if (meleeActive || controls.hideWeapon || engine::Time::TimeSinceLevelLoad() <= 2.0f) co_return;
    if ((controls.sprinting && controls.moving) || ammo <= 0) co_return;
    bool magazine = bulletsToReload >= bulletsPerClip;
    reloading = true;
    reloadStartTime = Now();
    burstState = false;
    burstShotsFired = 0;
    engine::EventLog::Write("weapon " + GunName() + " reloads");
    if (magazine) {
        PlayOn(otherfx.get(), reloadSnd, 1.0f);
        co_await engine::WaitSeconds(reloadTime);
        // The need is worked out after the wait, so ammo picked up meanwhile is used, and a
        // sequence stopped during the wait has moved nothing.
        bulletsNeeded = bulletsPerClip - bulletsLeft;
        int took = std::min(ammo, bulletsNeeded);
        ammo -= took;
        bulletsLeft += took;
        reloading = false;
        co_return;
    }
    // Shell by shell: the first goes in at once, then one batch every reloadTime until the clip is
    // full or the reserve is out. A shot ends it (Fire stops this sequence).
    bulletsReloaded = 0;
    // With 5 of 8 loaded, single shells and reloadTime 0.5, rounds go in at 0, 0.5 and 1.0 s, and
    // the third ends the reload without another wait. The check for a full clip covers one that
    // was filled while the sequence slept.
    while (true) {
        if (!InsertBatch()) {
            reloading = false;
            bulletsReloaded = 0;
            co_return;
        }
        reloadEndTime = Now();
        bool more = bulletsLeft < bulletsPerClip && ammo > 0;
        PlayOn(otherfx.get(), more ? reloadSnd : reloadLastSnd, 1.0f, kits::weapons::Uniform(random_, 0.95f, 1.0f));
        if (!more) {
            // Update compares this time with reloadLastTime to keep lastReload set for a while
            // after the final batch.
            reloadLastStartTime = Now();
            reloading = false;
            co_return;
        }
        co_await engine::WaitSeconds(reloadTime);
    }
}

bool ArmouredWeaponBehaviour::ammoWeaponSelected() const { return gameObject().activeInHierarchy(); }

// Returns what was really taken, so the caller can tell how much is left over. With 80 of 90 held,
// an offer of 30 yields 10; a negative offer or a full reserve yields 0.
int ArmouredWeaponBehaviour::TakeAmmo(int amount) {
    int took = std::clamp(maxAmmo - ammo, 0, std::max(0, amount));
    ammo += took;
    if (took > 0) bulletsFinished = false;
    return took;
}

// ---- switching ----

void ArmouredWeaponBehaviour::OnWeaponSelected(float readyAt) {
    // readyAt becomes startTime and the extra delay is zero, so Fire refuses until that moment has
    // passed. Setting recoveryTime far back means drawing the weapon doesn't add the wait that
    // follows a sprint.
    if (auto* rocket = GetComponent<RocketConfig>()) StartSequence(rocket->Armed());
    startTime = readyAt;
    readyTimeAmt = 0.0f;
    recoveryTime = -16.0f;
    canShoot = true;
}

void ArmouredWeaponBehaviour::OnWeaponDeselected() {
    // A magazine still being changed moves no rounds, unlike in CancelReload, which may credit one
    // that is half way in. The burst is cleared so that it doesn't resume when the weapon comes
    // out again.
    CancelWeaponPull();
    // Putting the gun away ends a reload where it stands: what went in stays in.
    StopSequence(reload_);
    reloading = false;
    bulletsReloaded = 0;
    burstState = false;
    burstShotsFired = 0;
}

// Update normally hides the flash when its time is up, so a weapon disabled in the middle of a
// shot switches it off here.
void ArmouredWeaponBehaviour::OnDisable() {
    reloading = false;
    fireOnReleaseState = false;
    shooting = false;
    if (engine::Renderer* flash = muzzleFlash.get()) flash->SetEnabled(false);
}

// The model kicks back on a shot and dips while reloading or lowered.
void ArmouredWeaponBehaviour::Pose() {
    // The offsets add up, so reloading while lowered drops the model by 0.20. Each frame covers a
    // share of the remaining way, 0.3 of it at 60 frames a second; frames longer than about 0.056
    // s go the whole way and can't overshoot.
    engine::GameObject* mesh = weaponMesh.get();
    if (!mesh || !meshRestTaken_) return;
    engine::Vector3 target = meshRest_;
    float now = Now();
    if (now < kickUntil_) target.z += controls.zoomed ? kickBackAmtZoom : kickBackAmtUnzoom;
    if (reloading) target.y -= 0.08f;
    if (!canShoot) target = target + engine::Vector3{0.04f, -0.12f, -0.02f};
    engine::Vector3 p = mesh->transform().localPosition();
    float k = std::clamp(engine::Time::DeltaTime() * 18.0f, 0.0f, 1.0f);
    mesh->transform().SetLocalPosition(p + (target - p) * k);
}

} // namespace game
