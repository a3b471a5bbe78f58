/*
 * Fires at the player in counted bursts. Update finds the target and keeps the burst count, Fire
 * spaces the shots by means of shooting and shootStartTime, and FireOneShot tests the line and
 * delivers the blow. FireOneShot also raises mFlashState, which LateUpdate uses up to light the
 * muzzle flash. Nothing is fired until target is set.
 */
#include "game/world/EnemyVehicleAttack.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Renderer.h"
#include "engine/serialize/Fields.h"
#include "game/audio/SoundManager.h"
#include "game/weapons/ArmouredWeaponEffects.h"
#include "game/world/PlayerHits.h"
#include "kits/weapons/Damage.h"

namespace game {

CONVOY_REGISTER(EnemyVehicleAttack)

void EnemyVehicleAttack::Reflect(engine::TypeBuilder<EnemyVehicleAttack>& t) {
    using A = EnemyVehicleAttack;
    t.Field("WeaponEffectsComponent", &A::WeaponEffectsComponent);
    t.Field("playerObj", &A::playerObj);
    t.Field("myTransform", &A::myTransform);
    t.Field("targetPos", &A::targetPos);
    t.Field("range", &A::range);
    t.Field("inaccuracy", &A::inaccuracy);
    t.Field("force", &A::force);
    t.Field("fireRate", &A::fireRate);
    t.Field("burstShots", &A::burstShots);
    t.Field("randomShots", &A::randomShots);
    t.Field("damage", &A::damage);
    t.Field("isMeleeAttack", &A::isMeleeAttack);
    t.Field("damageAmt", &A::damageAmt);
    t.Field("doneShooting", &A::doneShooting);
    t.Field("shotsFired", &A::shotsFired);
    t.Field("randBurstState", &A::randBurstState);
    t.Field("randShotsAmt", &A::randShotsAmt);
    t.Field("shooting", &A::shooting);
    t.Field("reloading", &A::reloading);
    t.Field("mFlashState", &A::mFlashState);
    t.Field("rayOrigin", &A::rayOrigin);
    t.Field("hitObject", &A::hitObject);
    t.Field("muzzleFlash", &A::muzzleFlash);
    t.Field("muzzleFlashTransform", &A::muzzleFlashTransform);
    t.Field("firesnd", &A::firesnd);
    t.Field("fireFxRandPitch", &A::fireFxRandPitch);
    t.Field("aSource", &A::aSource);
    t.Field("shootStartTime", &A::shootStartTime);
    t.Field("eyeHeight", &A::eyeHeight);
    t.Field("searchMask", &A::searchMask);
    t.Field("target", &A::target);
}

// With a fireRate of 0.097 the start time becomes -0.194, so even at time 0 Update finds the
// interval over and clears a shooting flag left from before.
void EnemyVehicleAttack::OnEnable() {
    myTransform = &transform();
    if (engine::Renderer* flash = muzzleFlash) muzzleFlashTransform = &flash->transform();
    TakeAim(PlayerHits::Target());
    aSource = GetComponent<engine::AudioSource>();
    // The first shot is not held back.
    shootStartTime = -2 * fireRate;
}

void EnemyVehicleAttack::Update() {
    // OnEnable looks up the player's effects but not target, so unless target was set beforehand
    // the first Update goes into finding it, and firing begins on a later one.
    if (!target) {
        engine::GameObject* player = PlayerHits::Target();
        TakeAim(player);
        target = player ? &player->transform() : nullptr;
        return;
    }
    const float now = engine::Time::Now();
    // Cleared before Fire is called, so a shot that has become due leaves in this same frame.
    if (now > shootStartTime + fireRate) shooting = false;
    // A burst is burstShots plus a random extra, drawn once after the burst's first call to Fire.
    // With burstShots 3 and randomShots 3 the draw gives 0 to 2, so 3 to 5 shots. Until that draw
    // the extra of the previous burst still counts.
    if (shotsFired < burstShots + randShotsAmt) {
        Fire();
        if (!randBurstState) {
            randShotsAmt = randomShots > 0 ? std::uniform_int_distribution<int>(0, randomShots - 1)(random_) : 0;
            randBurstState = true;
        }
    } else {
        // The reset takes one frame and adds no other pause; the next burst's first shot waits
        // only for fireRate.
        shotsFired = 0;
        doneShooting = true;
        randBurstState = false;
    }
}

void EnemyVehicleAttack::TakeAim(engine::GameObject* player) {
    playerObj = player;
    if (!player) return;
    WeaponEffectsComponent = player->GetComponent<ArmouredWeaponEffects>();
    // The effects component may sit on an object above the player's, so the parents are searched
    // as well.
    if (!WeaponEffectsComponent) WeaponEffectsComponent = player->GetComponentInParent<ArmouredWeaponEffects>();
}

void EnemyVehicleAttack::Fire() {
    const float now = engine::Time::Now();
    // Reloading holds the shots back without ending the burst, since shotsFired does not advance.
    if (reloading) {
        shooting = false;
    } else if (!shooting) {
        FireOneShot();
        shootStartTime = now;
        shooting = true;
        doneShooting = false;
    } else if (shootStartTime + fireRate < now) {
        shooting = false;
    }
}

void EnemyVehicleAttack::FireOneShot() {
    const engine::Vector3 up{0, eyeHeight, 0};
    // Both ends are raised by the same eyeHeight, so the line keeps the slope between the two
    // objects' origins.
    targetPos = target->position() + up;
    rayOrigin = transform().position() + up;
    hitObject = false;
    engine::RaycastHit hit;
    // Beyond range no line is cast and nothing can be hit, but the shot still sounds, flashes and
    // counts towards the burst.
    if (engine::Vector3::Distance(rayOrigin, targetPos) < range)
        hitObject = engine::Physics::Linecast(rayOrigin, targetPos, hit, searchMask,
                                              engine::QueryTriggerInteraction::Ignore);
    if (hitObject && hit.collider) {
        // Each hit is drawn between damage and twice that: a damage of 10 gives 10 to 20.
        damageAmt = std::uniform_real_distribution<float>(damage, 2 * damage)(random_);
        engine::GameObject& struck = hit.collider->gameObject();
        const int layer = struck.layer();
        const bool player = layer == kits::weapons::layers::PlayerBody || layer == kits::weapons::layers::PlayerAsTarget;
        // Where a bullet lands shows, except on the player, who feels it instead.
        if (!player)
            if (ArmouredWeaponEffects* effects = WeaponEffectsComponent)
                effects->ImpactEffects(hit.collider, hit.point, true, isMeleeAttack, hit.normal);
        if (player) {
            PlayerHits::Damage(struck, damageAmt, &transform(), isMeleeAttack);
        } else {
            // Whatever else stands in the line takes the bullet by the weapons' layer rules.
            kits::weapons::Damage blow;
            blow.amount = damageAmt;
            blow.direction = (targetPos - rayOrigin).Normalized();
            blow.attackerPosition = rayOrigin;
            blow.point = hit.point;
            blow.attacker = &transform();
            blow.melee = isMeleeAttack;
            kits::weapons::DeliverHit(struck, blow);
        }
    }
    PlayShotSound();
    ++shotsFired;
    mFlashState = true;
}

void EnemyVehicleAttack::PlayShotSound() {
    engine::AudioSource* source = aSource;
    const float volume = SoundManager::SoundVolume();
    if (!source || !firesnd || volume <= 0) return;
    // The distribution needs a lower bound no higher than its upper one, so a fireFxRandPitch
    // above 1 is cut to 1.
    source->pitch = std::uniform_real_distribution<float>(std::min(fireFxRandPitch, 1.0f), 1.0f)(random_);
    source->PlayOneShot(firesnd, 0.8f * volume);
}

void EnemyVehicleAttack::LateUpdate() {
    engine::Renderer* flash = muzzleFlash;
    if (!flash) return;
    // The flash lasts a third of the shot interval, about 0.032 s at a fireRate of 0.097.
    const bool lit = engine::Time::Now() - shootStartTime < 0.33f * fireRate;
    // Clearing mFlashState makes each shot switch the flash on just once.
    if (lit && mFlashState) {
        flash->SetEnabled(true);
        mFlashState = false;
    } else if (!lit) {
        flash->SetEnabled(false);
    }
}

} // namespace game
