/*
 * Runs explosives from damage to clean-up, and the rocket launcher's part in a rocket task. Lost
 * hit points lead ExplosiveObject through Detonate, Blast and HitByLayer, after which
 * DetectDestroyed waits for the sound and then recycles or destroys the object. A blast that
 * reaches a DestroyWithRocketLauncher target tells RocketConfig that the target is down.
 * RocketConfig's delayed hand-back reads that flag to choose between the previous weapon and
 * another round with the launcher. The waits run as sequences, so state is checked again after
 * them where it may have changed.
 */
#include "game/weapons/ExplosiveObject.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/serialize/Fields.h"
#include "game/audio/AddSourceToSoundManager.h"
#include "game/fps/ArmouredGunController.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/ShootingTaskController.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "game/weapons/ArmouredWeaponEffects.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "kits/touch/TouchControls.h"
#include "kits/weapons/FadingDecal.h"
#include "kits/weapons/ObjectPool.h"
#include "kits/weapons/Projectiles.h"
#include "kits/weapons/Sound.h"
#include "kits/weapons/Targets.h"

#include <algorithm>

namespace game {

CONVOY_REGISTER(ExplosiveObject)
CONVOY_REGISTER(RocketConfig)
CONVOY_REGISTER(DestroyWithRocketLauncher)
CONVOY_REGISTER(DestroyEffect)

namespace layer = kits::weapons::layers;

void ExplosiveObject::Reflect(engine::TypeBuilder<ExplosiveObject>& t) {
    using E = ExplosiveObject;
    t.Field("hitPoints", &E::hitPoints);
    t.Field("explosionDamage", &E::explosionDamage);
    t.Field("damageDelay", &E::damageDelay);
    t.Field("blastForce", &E::blastForce);
    t.Field("radius", &E::radius);
    t.Field("blastMask", &E::blastMask);
    t.Field("obstructionMask", &E::obstructionMask);
    t.Field("objectPoolIndex", &E::objectPoolIndex);
    t.Field("smokeEmitter", &E::smokeEmitter);
    t.Field("isGrenade", &E::isGrenade);
    t.Field("shouldLaunchRocket", &E::shouldLaunchRocket);
    // ApplyDamage has two overloads, so the cast is needed to pick the one that takes a plain
    // number.
    t.Operation("ApplyDamage", static_cast<void (E::*)(float)>(&E::ApplyDamage));
    t.Operation("ResetExplosiveObject", &E::ResetExplosiveObject);
}

void ExplosiveObject::Start() {
    if (GameController* gc = GameController::instance)
        if (engine::GameObject* camera = gc->fpsCamera)
            if (auto* player = camera->GetComponentInParent<ArmouredGunController>(true))
                WeaponEffectsComponent = player->GetComponentInChildren<ArmouredWeaponEffects>(true);
    // Without a player above the camera, or without effects on that player, whichever effects
    // component the scene search finds is used.
    if (!WeaponEffectsComponent) WeaponEffectsComponent = engine::FindObjectOfType<ArmouredWeaponEffects>();
    myTransform = &transform();
    // ResetExplosiveObject restores this value, so it has to be taken before any damage is
    // counted. It comes from hitPoints, the field set in content, and overwrites whatever
    // initialHitPoints held.
    initialHitPoints = hitPoints;
    aSource = GetComponent<engine::AudioSource>();
    // Its blast follows the sound setting like every other sound.
    if (aSource && !GetComponent<AddSourceToSoundManager>()) {
        auto* follow = gameObject().AddComponent<AddSourceToSoundManager>();
        follow->m_audiosources.emplace_back(aSource.get());
    }
    isInitialized = true;
}

void ExplosiveObject::OnEnable() { StartSequence("ResetRocket", ResetRocket()); }

engine::Sequence ExplosiveObject::ResetRocket() {
    // Enabling can come before Start. Going on at once would let Start record hit points already
    // spent as the initial ones, and the blast would have neither its effects nor its sound
    // source.
    while (!isInitialized)
        co_await engine::NextFrame();
    if (engine::GameObject* smoke = smokeEmitter) smoke->SetActive(true);
    // Grenades stop here and wait for damage from elsewhere. Either the flag or a Grenade
    // component is enough.
    if (isGrenade || GetComponent<kits::weapons::Grenade>()) co_return;
    // Set before the damage below, because HitByLayer spares the player until this time has
    // passed. With the default damageDelay of 0.2 s the blast falls inside the 0.5 s of grace.
    // Grenades leave startTime alone, so they get no grace from here.
    startTime = engine::Time::Now() + RocketGrace;
    // One more than what is left always brings the hit points to -1 and sets off the blast.
    ApplyDamage(hitPoints + 1);
}

// Hit points may go on falling below zero, but detonated lets only one detonation start. From 100,
// two hits of 60 leave 40 and then -20, which sets it off; a third only lowers the number. This
// also ends chains between explosives that lie within each other's radius, since the flag stays
// set until ResetExplosiveObject.
void ExplosiveObject::ApplyDamage(float damage) {
    hitPoints -= damage;
    if (hitPoints <= 0 && !detonated) {
        detonated = true;
        StartSequence("Detonate", Detonate());
    }
}

// Prefers a renderer on the object itself and falls back to the first one found among its
// children, inactive ones included.
void ExplosiveObject::ShowMesh(bool visible) {
    auto* mesh = GetComponent<engine::MeshRenderer>();
    if (!mesh) mesh = GetComponentInChildren<engine::MeshRenderer>(true);
    if (mesh) mesh->SetEnabled(visible);
}

engine::Sequence ExplosiveObject::Detonate() {
    // This delay is also what staggers a chain: each explosive set off by another waits its own
    // damageDelay first.
    co_await engine::WaitSeconds(damageDelay);
    if (engine::GameObject* smoke = smokeEmitter) smoke->SetActive(false);
    if (ArmouredWeaponEffects* effects = WeaponEffectsComponent) effects->ExplosionEffect(transform().position());
    ShowMesh(false);
    if (engine::AudioSource* sound = aSource) {
        const float scale = engine::Time::TimeScale();
        // The pitch follows the time scale, so slow motion deepens the blast: 0.75 to 1 at normal
        // speed, 0.375 to 0.5 at half speed. The max keeps the upper bound from falling below the
        // lower one, which the distribution requires.
        sound->pitch = std::uniform_real_distribution<float>(0.75f * scale, std::max(scale, 0.75f * scale))(random_);
        sound->Play();
        audioPlayed = true;
    }
    Blast();
    // Started after Play and audioPlayed, since it waits on both before clearing the object away.
    StartSequence("DetectDestroyed", DetectDestroyed());
}

void ExplosiveObject::Blast() {
    const engine::Vector3 at = transform().position();
    // A zero or negative radius finds nothing, so the blast still shows and sounds but hurts and
    // moves nobody.
    const float r = std::max(radius, 0.0f);
    std::vector<engine::Collider*> found =
        r > 0 ? engine::Physics::OverlapSphere(at, r, blastMask, engine::QueryTriggerInteraction::Ignore)
              : std::vector<engine::Collider*>{};
    for (engine::Collider* c : found) {
        // Damage dealt to one target can remove others in this list, so each pointer is checked
        // through a Ref before it is used, and again after HitByLayer.
        engine::Ref<engine::Collider> alive(c);
        if (!alive) continue; // an earlier link of a chain removed it
        engine::Transform& where = c->transform();
        if (&where == &transform()) continue;
        // Distance is measured to the target's origin, not to its nearest surface. A large object
        // can therefore overlap the sphere while its origin lies outside the radius; its damage
        // then comes out as 0.
        const engine::Vector3 toTarget = where.position() - at;
        const float distance = toTarget.Magnitude();

        // The first thing in the way, not counting this explosive's own shape.
        engine::Collider* firstHit = nullptr;
        // A target exactly at the centre has no direction to cast along, and dividing by the
        // distance would fail, so it counts as its own first hit.
        if (distance > 0) {
            float nearest = 1e30f;
            // All hits are gathered and the nearest is picked by hand, because a single cast could
            // stop at this explosive's own collider. The ray runs to twice the radius to reach
            // targets whose origin lies beyond the rim.
            for (const engine::RaycastHit& h :
                 engine::Physics::RaycastAll(at, toTarget / distance, 2 * r, obstructionMask,
                                             engine::QueryTriggerInteraction::Ignore)) {
                if (!h.collider || &h.collider->gameObject() == &gameObject()) continue;
                if (h.distance < nearest) {
                    nearest = h.distance;
                    firstHit = h.collider;
                }
            }
        } else {
            firstHit = c;
        }
        // With no hit at all a grenade skips the target, push included. When something else stands
        // in the way, only the damage is withheld and the push below still follows.
        if (isGrenade && !firstHit) continue;
        hitCollider = c->gameObject().GetComponent<engine::Collider>();
        // Damage falls in a straight line from the centre: with 200 damage and a radius of 7, a
        // target at 3.5 metres takes 100 and one at 7 or more takes 0. HitByLayer reads this
        // field, so it must be set before the call.
        explosionDamageAmt = explosionDamage * std::clamp(1.0f - distance / std::max(r, 1e-6f), 0.0f, 1.0f);
        // A grenade needs at least 1 point of damage and a clear line to the target's collider.
        // Other explosives apply at any amount, even 0, which still matters for targets that react
        // to the hit alone, such as vehicles.
        const bool applies = !isGrenade || (explosionDamageAmt >= 1 && firstHit == hitCollider.get());
        if (applies) HitByLayer(c->gameObject());
        if (!alive) continue;
        if (engine::Rigidbody* rb = where.gameObject().GetComponent<engine::Rigidbody>()) {
            hitRigidbody = rb;
            // An impulse is divided by the body's mass, so multiplying by the mass makes light and
            // heavy bodies pick up the same speed.
            rb->AddExplosionForce(blastForce * rb->mass(), at, r, UpwardsModifier, engine::ForceMode::Impulse);
        }
    }
    // An unpooled explosive stops blocking the way while its sound plays out. With a pool entry
    // set the collider stays on, because ResetExplosiveObject does not switch it back on.
    if (objectPoolIndex < 0)
        if (auto* mesh = GetComponent<engine::MeshCollider>()) mesh->SetEnabled(false);
}

// Passes the damage Blast has just worked out to whatever the target's layer calls for. Vehicles
// and rocket targets react to being hit at all, whatever the amount; the others are handed the
// amount.
void ExplosiveObject::HitByLayer(engine::GameObject& target) {
    namespace w = kits::weapons;
    const float amount = explosionDamageAmt;
    const engine::Vector3 at = transform().position();
    w::Damage blast;
    blast.amount = amount;
    blast.explosion = true;
    blast.attackerPosition = at;
    blast.attacker = &transform();
    switch (target.layer()) {
    case layer::Default: {
        // The first of these the object carries takes the blast; an explosive chains, going off
        // damageDelay later.
        if (auto* b = target.GetComponent<w::BreakableObject>()) b->ApplyDamage(blast);
        else if (auto* f = target.GetComponent<w::FallingObject>()) f->ApplyDamage(blast);
        else if (auto* e = target.GetComponent<ExplosiveObject>()) e->ApplyDamage(amount);
        else if (auto* m = target.GetComponent<w::Mine>()) m->ApplyDamage(blast);
        break;
    }
    case layer::Vehicles:
        if (auto* crash = target.GetComponent<CrashController>()) crash->Crash();
        break;
    case layer::PlayerBody:
        if (engine::Time::Now() > startTime)
            if (auto* player = target.GetComponentInParent<ArmouredGunController>(true))
                player->ApplyDamage(amount, nullptr, false);
        break;
    // Unlike the Default layer, these checks are independent: a character carrying several of the
    // components has each of them called.
    case layer::Characters: {
        if (auto* npc = target.GetComponent<w::NpcHealth>()) npc->ApplyDamage(blast);
        if (auto* robber = target.GetComponent<EnemyVehicleCharacterDamage>())
            robber->ApplyDamage(amount, {}, at, &transform(), false, true, nullptr, 0);
        if (auto* part = target.GetComponent<w::NpcBodyPart>()) part->ApplyDamage(blast);
        if (auto* crash = target.GetComponent<CrashController>()) {
            if (ShootingTaskController* task = ShootingTaskController::Above(target)) task->RemoveEnemy(&target);
            crash->Crash();
        }
        break;
    }
    case layer::RocketTargets:
        if (auto* rocketTarget = target.GetComponent<DestroyWithRocketLauncher>()) rocketTarget->ApplyDamage();
        break;
    default:
        break;
    }
}

bool ExplosiveObject::SoundPlaying() const {
    engine::AudioSource* sound = aSource;
    return sound && sound->isPlaying();
}

engine::Sequence ExplosiveObject::DetectDestroyed() {
    // A looping or endless blast clip would keep the explosive for ever: wait no longer than the
    // clip with a little to spare; a missing source counts as done.
    engine::AudioSource* sound = aSource;
    // A looping 2 second clip is waited for about 3 seconds, and with no clip the limit is
    // SoundGrace alone. The wait matters because the source sits on this object, which is about to
    // be switched off or destroyed.
    const float limit = (sound && sound->clip ? sound->clip->length() : 0.0f) + SoundGrace;
    for (float waited = 0; audioPlayed && SoundPlaying() && waited < limit; waited += 0.2f)
        co_await engine::WaitSeconds(0.2);

    // A thrown grenade goes back to the entry it was thrown from, whatever its content says.
    int entry = objectPoolIndex;
    if (auto* grenade = GetComponent<kits::weapons::Grenade>(); grenade && grenade->poolIndex >= 0)
        entry = grenade->poolIndex;
    if (entry >= 0) {
        // Reset before the object goes back, so that its next use starts with full hit points, a
        // visible mesh and a clear detonated flag. Without the flag cleared, ApplyDamage would
        // never set it off again.
        ResetExplosiveObject();
        if (kits::weapons::ObjectPool* pool = kits::weapons::ObjectPool::instance)
            pool->RecyclePooledObject(entry, &gameObject());
        else
            gameObject().SetActive(false);
        co_return;
    }
    // Marks and arrows left in it outlive it.
    for (kits::weapons::FadingDecal* mark : GetComponentsInChildren<kits::weapons::FadingDecal>(true)) {
        kits::weapons::ObjectPool* pool = kits::weapons::ObjectPool::instance;
        // A mark with a pool entry is recycled; one without is moved out from under this object
        // and hidden, so that destroying the explosive does not take it along.
        if (pool && mark->poolIndex >= 0) {
            pool->RecyclePooledObject(mark->poolIndex, &mark->gameObject());
        } else {
            mark->transform().SetParent(pool ? &pool->transform() : nullptr, true);
            mark->gameObject().SetActive(false);
        }
    }
    for (kits::weapons::Arrow* arrow : GetComponentsInChildren<kits::weapons::Arrow>(true))
        arrow->Release();
    engine::Destroy(&gameObject());
}

// Relies on Start having stored initialHitPoints. For anything but a grenade, being switched on
// again sets off a new blast through OnEnable.
void ExplosiveObject::ResetExplosiveObject() {
    detonated = false;
    audioPlayed = false;
    hitPoints = initialHitPoints;
    ShowMesh(true);
}

// ---- rocket launcher ----

void RocketConfig::Reflect(engine::TypeBuilder<RocketConfig>& t) {
    t.Field("Rocket", &RocketConfig::Rocket);
    t.Field("prevWeapon", &RocketConfig::prevWeapon);
    t.Operation("ShowRocket", &RocketConfig::ShowRocket);
    t.Operation("HideRocket", &RocketConfig::HideRocket);
}

void RocketConfig::Start() { m_levelUIManager = LevelsUIManager::instance; }

void RocketConfig::ShowRocket() {
    // The round shows while one is loaded, the last one too.
    auto* launcher = GetComponent<ArmouredWeaponBehaviour>();
    // An object without a weapon component passes this check, and its rocket is shown.
    if (launcher && launcher->bulletsLeft <= 0) return;
    if (engine::GameObject* rocket = Rocket)
        if (auto* mesh = rocket->GetComponentInChildren<engine::MeshRenderer>(true)) mesh->SetEnabled(true);
}

bool RocketConfig::rocketShown() const {
    engine::GameObject* rocket = Rocket;
    auto* mesh = rocket ? rocket->GetComponentInChildren<engine::MeshRenderer>(true) : nullptr;
    return mesh && mesh->enabled();
}

void RocketConfig::Update() {
    // A round reloaded into the tube shows again.
    auto* launcher = GetComponent<ArmouredWeaponBehaviour>();
    // This runs every frame, so a rocket hidden by HideRocket stays hidden only while the launcher
    // is reloading or empty.
    if (launcher && !launcher->reloading && launcher->bulletsLeft > 0 && !rocketShown()) ShowRocket();
}

void RocketConfig::HandedOver() {
    // Cleared for the coming target; left set from an earlier one, the first launch would end in a
    // hand-back with the new target still standing.
    targetDown_ = false;
    // Ammunition is given only when both the clip and the reserve are empty. The max grants one
    // round even if the clip size is set to 0.
    if (auto* launcher = GetComponent<ArmouredWeaponBehaviour>(); launcher && launcher->bulletsLeft < 1 && launcher->ammo < 1) {
        launcher->TakeAmmo(std::max(1, launcher->bulletsPerClip));
        engine::Log::Info("rocket launcher: out of rounds on a rocket task, one more clip given");
    }
    ShowRocket();
}

void RocketConfig::TargetDestroyed() {
    targetDown_ = true;
    // A hand-back already waiting reads targetDown_ when it wakes, so a second is not needed. With
    // a launch at 0 s and the target hit at 1.2 s, the weapon changes at 2 s, not at 3.2 s.
    if (handBackPending_) return;
    if (LevelsUIManager* ui = m_levelUIManager ? m_levelUIManager.get() : LevelsUIManager::instance.get())
        ui->StartSequence(ReplaceRocketWithPrevWeapon());
}

void RocketConfig::HideRocket() {
    if (engine::GameObject* rocket = Rocket)
        if (auto* mesh = rocket->GetComponentInChildren<engine::MeshRenderer>(true)) mesh->SetEnabled(false);
}

void RocketConfig::BeforeShot() {
    if (LevelsUIManager* ui = LevelsUIManager::instance)
        if (engine::GameObject* blocker = ui->FireDisabler) blocker->SetActive(false);
}

void RocketConfig::Launched() {
    HideRocket();
    if (LevelsUIManager* ui = LevelsUIManager::instance) ui->StartSequence(ReplaceRocketWithPrevWeapon());
}

engine::Sequence RocketConfig::Armed() {
    co_await engine::WaitSeconds(ArmDelay);
    // The level UI is looked up after the wait, since it may have changed or gone in that second.
    if (LevelsUIManager* ui = LevelsUIManager::instance)
        if (engine::GameObject* blocker = ui->FireDisabler) blocker->SetActive(true);
}

engine::Sequence RocketConfig::ReplaceRocketWithPrevWeapon() {
    // The sequence runs on the level UI and can outlive this launcher, so no member may be touched
    // after the wait until this Ref has been checked.
    engine::Ref<RocketConfig> self(this);
    handBackPending_ = true;
    co_await engine::WaitSeconds(HandBackDelay);
    if (!self) co_return;
    handBackPending_ = false;
    LevelsUIManager* ui = m_levelUIManager ? m_levelUIManager.get() : LevelsUIManager::instance.get();
    if (!ui) co_return;
    // While the target stands the launcher stays in hand and is re-armed; taking the previous
    // weapon out for a frame in between would only cut its reload short.
    if (targetDown_) {
        ui->SelectWeapon(prevWeapon);
        engine::EventLog::Write("rocket launcher handed back for weapon " + std::to_string(prevWeapon));
        co_return;
    }
    ui->StartSequence("ResetRocket", ui->ResetRocket());
}

void DestroyWithRocketLauncher::Reflect(engine::TypeBuilder<DestroyWithRocketLauncher>& t) {
    t.Field("blastForce", &DestroyWithRocketLauncher::blastForce);
    t.Field("indicator", &DestroyWithRocketLauncher::indicator);
    t.Field("explosionParticles", &DestroyWithRocketLauncher::explosionParticles);
    t.Operation("ApplyDamage", &DestroyWithRocketLauncher::ApplyDamage);
}

void DestroyWithRocketLauncher::ApplyDamage() {
    // One target ends its task once, however many blasts reach it.
    if (destroyed_) return;
    // Set before anything else is called, so a further blast arriving while the crash runs is
    // already turned away. It is not cleared again here, so a target serves one task.
    destroyed_ = true;
    // A missing crash controller is logged but does not stop the task from ending below.
    if (auto* crash = GetComponent<CrashController>()) crash->Crash();
    else engine::Log::Error("DestroyWithRocketLauncher on '", gameObject().Path(), "': no CrashController beside it");
    if (engine::GameObject* marker = indicator) marker->SetActive(false);
    if (LevelsUIManager* ui = LevelsUIManager::instance) {
        // The cast gives null when no launcher is set or it is of another type; the blink panel is
        // still enabled then. The launcher is told first, so its flag is already set when the
        // panel comes up.
        if (auto* launcher = dynamic_cast<RocketConfig*>(ui->m_rocketConfig.get())) launcher->TargetDestroyed();
        ui->EnableBlinkPanel();
    }
}

// The delay is handed to Destroy once, so the two seconds count from Start and no per-frame work
// is needed.
void DestroyEffect::Start() { engine::Destroy(&gameObject(), Lifetime); }

} // namespace game
