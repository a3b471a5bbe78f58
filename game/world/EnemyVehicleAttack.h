#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RandomSeed.h"

#include <memory>
#include <random>

namespace engine {
class AudioClip;
class AudioSource;
class Renderer;
} // namespace engine

namespace game {

class ArmouredWeaponEffects;

// The gunman of a robbers' car (or any armed robber): fires bursts at the player along a straight
// line of fire, one shot every fireRate seconds, each with its muzzle flash and sound. Walls and
// cars in the line (searchMask) take the bullet instead. Switched on by the convoy battle 3 s after
// the van sets off.
class EnemyVehicleAttack : public engine::Behaviour {
    CONVOY_COMPONENT(EnemyVehicleAttack, engine::Behaviour)
public:
    // The player's shot effects, which show where the robbers' bullets land too.
    engine::Ref<ArmouredWeaponEffects> WeaponEffectsComponent;
    engine::Ref<engine::GameObject> playerObj;
    engine::Ref<engine::Transform> myTransform;
    engine::Vector3 targetPos;
    float range = 100;
    // Carried for content; shots are exact lines and push nothing.
    float inaccuracy = 0.5f;
    float force = 20;
    float fireRate = 0.097f;
    int burstShots = 0;
    int randomShots = 0;
    float damage = 10;
    bool isMeleeAttack = false;
    float damageAmt = 0;
    bool doneShooting = false;
    int shotsFired = 0;
    bool randBurstState = false;
    int randShotsAmt = 0;
    bool shooting = false;
    bool reloading = false;
    bool mFlashState = false;
    engine::Vector3 rayOrigin;
    bool hitObject = false;
    engine::Ref<engine::Renderer> muzzleFlash;
    engine::Ref<engine::Transform> muzzleFlashTransform;
    std::shared_ptr<engine::AudioClip> firesnd;
    float fireFxRandPitch = 0.86f;
    engine::Ref<engine::AudioSource> aSource;
    float shootStartTime = 0;
    float eyeHeight = 0.5f;
    engine::LayerMask searchMask;
    engine::Ref<engine::Transform> target;

    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeBuilder<EnemyVehicleAttack>& t);

private:
    void Fire();
    void FireOneShot();
    void PlayShotSound();
    void TakeAim(engine::GameObject* player);

    std::mt19937 random_{engine::NextRandomSeed()};
};

} // namespace game
