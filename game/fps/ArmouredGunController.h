#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RandomSeed.h"
#include "engine/core/Sequence.h"
#include "engine/physics/RaycastHit.h"
#include "game/missions/HealthRewardTarget.h"
#include "kits/weapons/Damage.h"

#include <memory>
#include <random>

namespace engine {
class AudioClip;
class AudioSource;
class Collider;
class Sprite;
} // namespace engine

namespace kits::fps {
class FirstPersonCamera;
class NpcAI;
class NpcRegistry;
class PauseMenu;
class ScreenFade;
} // namespace kits::fps

namespace game {

class ArmouredInputControl;
class ArmouredIronsights;
class ArmouredRigidbody;
class ArmouredWeaponBehaviour;
class HealthText;

// The on-foot first-person player's centre: health (with regeneration, hunger and thirst when they
// are switched on), damage with its pain tint, view kick and pain sounds, death into the health offer
// or game over, the aim state the weapon, sights and movement read, bullet time, the menu and pause
// buttons, the use ray (pick-ups, commands to friendly characters, backstab) and the hit marker.
class ArmouredGunController : public engine::Behaviour, public HealthRewardTarget, public kits::weapons::Damageable {
    CONVOY_COMPONENT(ArmouredGunController, engine::Behaviour)
public:
    // Links, taken before the first frame.
    engine::Ref<ArmouredIronsights> IronsightsComponent;
    engine::Ref<ArmouredInputControl> InputComponent;
    engine::Ref<ArmouredRigidbody> FPSWalkerComponent;
    // The held weapon; the weapon switcher points it at the selected one.
    engine::Ref<ArmouredWeaponBehaviour> WeaponBehaviorComponent;
    engine::Ref<engine::GameObject> NPCMgrObj;
    engine::Ref<kits::fps::NpcRegistry> NPCRegistryComponent;
    // The character the use ray last met.
    engine::Ref<kits::fps::NpcAI> AIComponent;
    static constexpr int NpcLayer = 13;
    // The first-person camera: the gameplay scene's, else this one.
    engine::Ref<engine::GameObject> cameraObj;

    // Health.
    float hitPoints = 100.0f;
    float maximumHitPoints = 200.0f;
    bool showHealth = true;
    bool showHpUnderZero = true;
    bool invulnerable = false;
    bool regenerateHealth = false;
    float maxRegenHealth = 100.0f;
    float healthRegenDelay = 7.0f;
    float healthRegenRate = 25.0f;
    float timeLastDamaged = 0.0f;

    // Hunger and thirst.
    bool usePlayerHunger = false, usePlayerThirst = false;
    float maxHungerPoints = 100.0f, maxThirstPoints = 100.0f;
    float hungerInterval = 7.0f, thirstInterval = 7.0f;
    float hungerPoints = 0.0f, thirstPoints = 0.0f;
    float lastHungerTime = 0.0f, lastThirstTime = 0.0f;
    float starveInterval = 3.0f, thirstDmgInterval = 3.0f;
    float starveDmgAmt = -5.0f, thirstDmgAmt = -5.0f;
    float lastStarveTime = 0.0f, lastThirstDmgTime = 0.0f;

    // Pain and feedback.
    float gotHitTimer = -1.0f;
    engine::Color PainColor{0.221f, 0.0f, 0.0f, 0.44f};
    std::shared_ptr<engine::Sprite> painTexture;
    engine::Color painFadeColor;
    float painScreenKickAmt = 0.016f;
    engine::Ref<engine::GameObject> blockParticles;
    float blockParticlesPos = 0.5f;
    bool blockState = false;
    float blockAngle = 0.0f;
    float hitTime = -10.0f;
    bool hitMarkerState = false;

    // Bullet time, menu and pause.
    bool allowBulletTime = true;
    float bulletTimeSpeed = 0.35f;
    float sloMoMoveSpeed = 2.0f;
    bool bulletTimeActive = false, bullettimefxstate = false;
    float initialFixedTime = 0.02f;
    bool menuDisplayed = false, paused = false;
    float menuTime = 1.0f, pauseTime = 1.0f;
    bool restarting = false;

    // Aim.
    bool zoomed = false;
    float zoomDelay = 0.4f;
    float zoomStart = -2.0f, zoomEnd = 0.0f;
    bool zoomStartState = false, zoomEndState = false;

    // Use ray.
    float reachDistance = 2.1f;
    engine::LayerMask rayMask = engine::LayerMask::DefaultRaycastLayers();
    engine::RaycastHit hit, hit2;
    float usePressTime = 0.0f, useReleaseTime = -8.0f;
    bool useState = false;
    engine::Collider* objToPickup = nullptr;
    bool pickUpBtnState = true;
    float moveCommandedTime = 0.0f;
    bool canBackstab = false;

    // Sounds.
    std::shared_ptr<engine::AudioClip> painLittle, painBig, painDrown, gasp, catchBreath, die, dieDrown, jumpfx,
        enterBulletTimeFx, exitBulletTimeFx, hitMarker;
    engine::Ref<engine::AudioSource> otherfx, hitmarkfx;

    // HUD objects in the scene.
    bool showHelpText = true;
    engine::Ref<engine::GameObject> healthGuiObjInstance, hungerGuiObjInstance, thirstGuiObjInstance,
        helpGuiObjInstance, CrosshairGuiObjInstance, hitmarkerGuiObjInstance;
    engine::Ref<kits::fps::ScreenFade> painFadeObj, levelLoadFadeObj;

    // The physics step never drops below this share of the normal step in slow motion, so a time
    // scale near 0 cannot ask for thousands of steps a frame.
    static constexpr float MinimumStepShare = 0.1f;
    // How long a pain tint takes to fade.
    static constexpr float PainFadeSeconds = 0.75f;

    void ApplyDamage(float damage, engine::GameObject* attacker = nullptr, bool isMeleeAttack = false);
    // The player as one of the weapons' targets: blasts and enemy fire reach it like any other.
    kits::weapons::TargetKind targetKind() const override { return kits::weapons::TargetKind::Player; }
    bool AcceptsDamage() const override { return alive(); }
    void ApplyDamage(const kits::weapons::Damage& damage) override;
    bool IsFinished() const override { return !alive(); }
    // The same from content and messages: no attacker, not melee.
    void ApplyDamageAmount(float damage) { ApplyDamage(damage); }
    void HealPlayer(float healAmt, bool isHungryThirsty = false);
    void HealAmount(float healAmt) { HealPlayer(healAmt); }
    void UpdateHunger(float hungerAmt);
    void UpdateThirst(float thirstAmt);
    void Die();
    void Die(bool showRewardedVideo);
    void RestartMap();
    engine::Sequence ActivateBulletTime(float duration);
    void UpdateHitTime();
    void UpdateHitmarker();

    bool alive() const { return hitPoints >= 1.0f; }
    // The view-kick blend of a hit: damage over the kick divisor, a third of it while aiming down
    // the sights, a fixed small one for a blocked hit, never more than 0.15.
    static float KickBlend(float damage, float painScreenKickAmt, bool aimingSights, bool blocked);
    // A kick's random angle: small values are pushed out to ±50 so every hit visibly moves the view.
    static float KickAngle(int draw);
    // The whole number a display shows: halves go to the even neighbour.
    static float DisplayValue(float value);
    // The health text's colour: red at 25 or less, yellow at 40 or less.
    static engine::Color HealthColor(float health, engine::Color normal);
    // How much of the level's start health the HUD bar shows; 0 for a total of 0.
    static float BarShare(float health, float total);

    // The health reward.
    void SetKitPlayerHealth(float health) override;
    void SetPlayerHealth(float health) override { hitPoints = health; ShowHealth(); }
    void RestoreControl() override;

    engine::GameObject* camera() const;
    int pendingDeaths() const { return deaths_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<ArmouredGunController>& t);

private:
    void Play(const std::shared_ptr<engine::AudioClip>& clip, engine::AudioSource* source) const;
    void MenuAndPause();
    void BulletTime();
    void Regenerate();
    void Meters();
    void AimState();
    void UseRay();
    void ShowHealth();
    void PainFade(float alpha);
    void KickView(float damage);
    kits::fps::PauseMenu* pauseMenu() const;

    int deaths_ = 0;
    float bulletTimeStart_ = 0.0f;
    std::mt19937 random_{engine::NextRandomSeed()};
};

} // namespace game
