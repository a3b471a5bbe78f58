/*
 * Runs the player's condition during play: damage, healing and death, hunger and thirst, pause and
 * slow motion, aiming, the use ray and the hit marker. Start fills in references and takes the
 * level's health; Update then runs the steps in a fixed order. Hits arrive through ApplyDamage,
 * which shares zoomed and blockState with AimState. Health below 1 counts as dead, and healing,
 * meters and further damage all test for it. Pausing and slow motion both write the engine's time
 * scale, so BulletTime stands back while the scale is 0.
 */
#include "game/fps/ArmouredGunController.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Sprite.h"
#include "game/audio/SoundManager.h"
#include "game/fps/ArmouredInputControl.h"
#include "game/fps/ArmouredIronsights.h"
#include "game/fps/ArmouredRigidbody.h"
#include "game/fps/HealthText.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/ScreenName.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "game/world/EnemyVehicleCharacterDamage.h"
#include "kits/fps/FirstPersonCamera.h"
#include "kits/fps/KitPlayer.h"
#include "kits/fps/NpcAI.h"
#include "kits/fps/NpcRegistry.h"
#include "kits/fps/PauseMenu.h"
#include "kits/fps/ScreenFade.h"
#include "kits/fps/VitalDisplay.h"

#include <cmath>
#include <random>

namespace game {

CONVOY_REGISTER(ArmouredGunController)

void ArmouredGunController::Reflect(engine::TypeBuilder<ArmouredGunController>& t) {
    using G = ArmouredGunController;
    t.Field("IronsightsComponent", &G::IronsightsComponent);
    t.Field("InputComponent", &G::InputComponent);
    t.Field("FPSWalkerComponent", &G::FPSWalkerComponent);
    t.Field("WeaponBehaviorComponent", &G::WeaponBehaviorComponent);
    t.Field("cameraObj", &G::cameraObj);
    t.Field("hitPoints", &G::hitPoints);
    t.Field("maximumHitPoints", &G::maximumHitPoints);
    t.Field("showHealth", &G::showHealth);
    t.Field("showHpUnderZero", &G::showHpUnderZero);
    t.Field("invulnerable", &G::invulnerable);
    t.Field("regenerateHealth", &G::regenerateHealth);
    t.Field("maxRegenHealth", &G::maxRegenHealth);
    t.Field("healthRegenDelay", &G::healthRegenDelay);
    t.Field("healthRegenRate", &G::healthRegenRate);
    t.Field("usePlayerHunger", &G::usePlayerHunger);
    t.Field("usePlayerThirst", &G::usePlayerThirst);
    t.Field("maxHungerPoints", &G::maxHungerPoints);
    t.Field("maxThirstPoints", &G::maxThirstPoints);
    t.Field("hungerInterval", &G::hungerInterval);
    t.Field("thirstInterval", &G::thirstInterval);
    t.Field("starveInterval", &G::starveInterval);
    t.Field("thirstDmgInterval", &G::thirstDmgInterval);
    t.Field("starveDmgAmt", &G::starveDmgAmt);
    t.Field("thirstDmgAmt", &G::thirstDmgAmt);
    t.Field("PainColor", &G::PainColor);
    t.Field("painTexture", &G::painTexture);
    t.Field("painScreenKickAmt", &G::painScreenKickAmt);
    t.Field("blockParticles", &G::blockParticles);
    t.Field("blockParticlesPos", &G::blockParticlesPos);
    t.Field("allowBulletTime", &G::allowBulletTime);
    t.Field("bulletTimeSpeed", &G::bulletTimeSpeed);
    t.Field("sloMoMoveSpeed", &G::sloMoMoveSpeed);
    t.Field("reachDistance", &G::reachDistance);
    t.Field("rayMask", &G::rayMask);
    t.Field("painLittle", &G::painLittle);
    t.Field("painBig", &G::painBig);
    t.Field("painDrown", &G::painDrown);
    t.Field("gasp", &G::gasp);
    t.Field("catchBreath", &G::catchBreath);
    t.Field("die", &G::die);
    t.Field("dieDrown", &G::dieDrown);
    t.Field("jumpfx", &G::jumpfx);
    t.Field("enterBulletTimeFx", &G::enterBulletTimeFx);
    t.Field("exitBulletTimeFx", &G::exitBulletTimeFx);
    t.Field("hitMarker", &G::hitMarker);
    t.Field("showHelpText", &G::showHelpText);
    t.Field("healthGuiObjInstance", &G::healthGuiObjInstance);
    t.Field("hungerGuiObjInstance", &G::hungerGuiObjInstance);
    t.Field("thirstGuiObjInstance", &G::thirstGuiObjInstance);
    t.Field("helpGuiObjInstance", &G::helpGuiObjInstance);
    t.Field("CrosshairGuiObjInstance", &G::CrosshairGuiObjInstance);
    t.Field("hitmarkerGuiObjInstance", &G::hitmarkerGuiObjInstance);
    t.Field("painFadeObj", &G::painFadeObj);
    t.Field("levelLoadFadeObj", &G::levelLoadFadeObj);
    t.Operation("ApplyDamage", &G::ApplyDamageAmount);
    t.Operation("HealPlayer", &G::HealAmount);
    // The casts pick the overload; the bare name Die would be ambiguous here.
    t.Operation("Die", static_cast<void (G::*)()>(&G::Die));
    t.Operation("Die", static_cast<void (G::*)(bool)>(&G::Die));
    t.Operation("RestartMap", &G::RestartMap);
    t.Operation("ActivateBulletTime", &G::ActivateBulletTime);
    t.Operation("UpdateHitTime", &G::UpdateHitTime);
}

// ---- values the player sees ----

float ArmouredGunController::KickBlend(float damage, float kickAmt, bool aimingSights, bool blocked) {
    // A blocked hit gives the same small nudge whatever its damage.
    if (blocked) return 0.025f;
    // With a kick amount of 2 the divisor is 20: damage 2 gives 0.1, or about 0.033 when aiming,
    // while damage 10 gives 0.5 and is cut to 0.15.
    const float divisor = kickAmt * 10.0f;
    // A kick amount of 0 in content means no kick rather than an infinite one.
    float f = divisor > 0.0f ? damage / divisor : 0.0f;
    if (aimingSights) f /= 3.0f;
    return engine::Mathf::Clamp(f, 0.0f, 0.15f);
}

// Pushes small random draws out to 50 so that a kick is felt: 30 becomes 50, -10 becomes -50, 70
// stays 70. Only a draw of exactly 0 gives no turn.
float ArmouredGunController::KickAngle(int draw) {
    if (draw >= 1 && draw <= 49) return 50.0f;
    if (draw >= -50 && draw <= -1) return -50.0f;
    return static_cast<float>(draw);
}

// In the default rounding mode halves go to the even number: 2.5 shows as 2 and 3.5 as 4.
float ArmouredGunController::DisplayValue(float value) { return std::nearbyint(value); }

// The limits belong to the lower band: 25 is red, 40 is yellow, and 40.5 has the normal colour.
engine::Color ArmouredGunController::HealthColor(float health, engine::Color normal) {
    if (health <= 25.0f) return {1, 0, 0, 1};
    if (health <= 40.0f) return {1, 0.92f, 0.016f, 1};
    return normal;
}

// An empty total gives 0 instead of a division by zero. The share itself is not limited: 150 of
// 100 gives 1.5.
float ArmouredGunController::BarShare(float health, float total) { return total > 0.0f ? health / total : 0.0f; }

// ---- set-up ----

void ArmouredGunController::Start() {
    GameController* gc = GameController::instance;
    LevelsController* levels = gc ? gc->m_levelController.get() : nullptr;
    float levelHealth = 0.0f;
    // The value set in content stays unless the level lookup succeeds.
    if (levels && levels->LevelHealthOf(levels->currentLevel, levelHealth)) hitPoints = levelHealth;

    // These lookups fill only references left unset. The camera below is different: the game
    // controller's one replaces whatever was assigned.
    if (!IronsightsComponent) IronsightsComponent = GetComponentInChildren<ArmouredIronsights>(true);
    if (!InputComponent) InputComponent = GetComponent<ArmouredInputControl>();
    if (!FPSWalkerComponent) FPSWalkerComponent = GetComponent<ArmouredRigidbody>();
    if (gc && gc->fpsCamera) cameraObj = gc->fpsCamera;
    if (!NPCMgrObj) NPCMgrObj = engine::GameObject::Find(kits::fps::NpcRegistry::ObjectName);
    if (engine::GameObject* mgr = NPCMgrObj) NPCRegistryComponent = mgr->GetComponent<kits::fps::NpcRegistry>();

    // The order of the audio sources on the object decides their role: the first plays voice and
    // slow-motion sounds, the second the hit marker. A spatial blend of 0 makes both flat, with no
    // position in the world.
    auto sources = GetComponents<engine::AudioSource>();
    if (!sources.empty()) {
        otherfx = sources[0];
        sources[0]->spatialBlend = 0.0f;
    }
    if (sources.size() >= 2) {
        hitmarkfx = sources[1];
        sources[1]->spatialBlend = 0.0f;
    }
    // Kept as the unscaled base. BulletTime multiplies this value each frame, so the step does not
    // shrink further and further.
    initialFixedTime = engine::Time::FixedDeltaTime();
    usePressTime = 0.0f;
    // Far enough in the past that the first press does not look like one made right after a
    // release.
    useReleaseTime = -8.0f;

    // The player's own colliders, its weapon and its ragdoll parts never hit each other.
    static constexpr int pairs[][2] = {{11, 12}, {12, 12}, {8, 2}, {8, 13}, {8, 12}, {8, 11}, {8, 10}};
    for (const auto& p : pairs)
        engine::Physics::IgnoreLayerCollision(p[0], p[1], true);

    if (kits::fps::ScreenFade* fade = levelLoadFadeObj) fade->FadeScene(engine::Color::Black(), 2.0f, true);
    ShowHealth();
    if (engine::GameObject* h = healthGuiObjInstance) h->SetActive(showHealth);
    // Can only hide the help: it stays visible if it was already active and the option is on.
    if (engine::GameObject* help = helpGuiObjInstance) help->SetActive(showHelpText && help->activeSelf());
    // An amount of 0 changes no points beyond the clamp; it draws the display and starts the
    // interval.
    if (usePlayerHunger) UpdateHunger(0.0f);
    if (usePlayerThirst) UpdateThirst(0.0f);
}

void ArmouredGunController::OnEnable() {
    if (engine::GameObject* c = CrosshairGuiObjInstance) c->SetActive(true);
    if (engine::GameObject* m = hitmarkerGuiObjInstance) m->SetActive(false);
}

void ArmouredGunController::OnDisable() {
    if (engine::GameObject* c = CrosshairGuiObjInstance) c->SetActive(false);
    if (engine::GameObject* m = hitmarkerGuiObjInstance) m->SetActive(false);
}

// The assigned camera wins, then the walker's. Null is a valid answer that the callers test for.
engine::GameObject* ArmouredGunController::camera() const {
    if (engine::GameObject* c = cameraObj) return c;
    if (const ArmouredRigidbody* walker = FPSWalkerComponent) return walker->CameraObj;
    return nullptr;
}

// The menu component is looked up on the camera's parent, so a camera without a parent has no menu
// and the menu key does nothing.
kits::fps::PauseMenu* ArmouredGunController::pauseMenu() const {
    engine::GameObject* cam = camera();
    engine::Transform* parent = cam ? cam->transform().parent() : nullptr;
    return parent ? parent->gameObject().GetComponent<kits::fps::PauseMenu>() : nullptr;
}

void ArmouredGunController::Play(const std::shared_ptr<engine::AudioClip>& clip, engine::AudioSource* source) const {
    // Clips and sources are optional in content; callers pass them unchecked and a missing one is
    // simply silent.
    if (clip && source) source->PlayOneShot(clip, SoundManager::SoundVolume());
}

// ---- every frame ----

void ArmouredGunController::Update() {
    // Pausing comes before BulletTime, which then sees a scale of 0 in the same frame and does not
    // ramp time up again.
    MenuAndPause();
    BulletTime();
    if (const ArmouredIronsights* sights = IronsightsComponent) zoomDelay = HoldDelay(sights->zoomMode);
    Regenerate();
    Meters();
    AimState();
    UpdateHitmarker();
    UseRay();
    if (const ArmouredInputControl* input = InputComponent) {
        // Refreshed after UseRay on purpose. In the first frame of a press UseRay still sees true
        // from the frame before, and sees false while the button stays down, so a held button
        // gives one command and not one per frame.
        pickUpBtnState = !input->useHold;
        if (input->helpPress)
            if (engine::GameObject* help = helpGuiObjInstance)
                if (auto* display = help->GetComponent<kits::fps::HelpDisplay>()) display->Toggle();
    }
}

void ArmouredGunController::MenuAndPause() {
    const ArmouredInputControl* input = InputComponent;
    if (!input) return;
    if (input->menuPress)
        if (kits::fps::PauseMenu* menu = pauseMenu(); menu && menu->inUse) {
            // Closing the menu also clears a pause made earlier, so the time scale below goes back
            // to menuTime.
            if (menuDisplayed) {
                menu->SetEnabled(false);
                paused = false;
            } else {
                menu->SetEnabled(true);
            }
            menuDisplayed = !menuDisplayed;
            if (engine::Time::TimeScale() > 0.0f) {
                // The scale is remembered rather than assumed to be 1, so closing the menu resumes
                // slow motion at the speed it had.
                if (!paused) menuTime = engine::Time::TimeScale();
                engine::Time::SetTimeScale(0.0f);
            } else {
                // Reached with time already stopped: opening the menu over a pause keeps it
                // stopped, while closing has cleared `paused` and restores the saved scale.
                engine::Time::SetTimeScale(paused ? 0.0f : menuTime);
            }
        }
    // The pause key is ignored while the menu is up, since the menu owns the stopped time then.
    if (input->pausePress && !menuDisplayed) {
        if (engine::Time::TimeScale() > 0.0f) {
            paused = true;
            pauseTime = engine::Time::TimeScale();
            engine::Time::SetTimeScale(0.0f);
        } else {
            engine::Time::SetTimeScale(pauseTime);
            paused = false;
        }
    }
}

void ArmouredGunController::BulletTime() {
    if (!allowBulletTime) return;
    ArmouredRigidbody* walker = FPSWalkerComponent;
    if (const ArmouredInputControl* input = InputComponent; input && input->bulletTimePress) {
        bulletTimeActive = !bulletTimeActive;
        // The factor is at least 1, so slow motion does not make the walker slower than its normal
        // speed setting.
        if (walker) walker->moveSpeedMult = bulletTimeActive ? std::max(sloMoMoveSpeed, 1.0f) : 1.0f;
    }
    const float scale = engine::Time::TimeScale();
    // Sounds deepen with slow motion. This stands before the return below, so the pitch follows a
    // stopped clock as well.
    if (engine::AudioSource* s = otherfx) s->pitch = scale;
    if (engine::AudioSource* s = hitmarkfx) s->pitch = scale;
    // Without this the ramp below would undo a pause, and it would disturb the time scale that
    // RestartMap has set.
    if (!(scale > 0.0f) || restarting) return;
    // The step follows the slow motion but never gets so small that a frame needs hundreds of steps.
    engine::Time::SetFixedDeltaTime(initialFixedTime * std::max(scale, MinimumStepShare));
    const float dt = engine::Time::DeltaTime();
    if (bulletTimeActive) {
        // bullettimefxstate remembers which sound played last, so each change of state is heard
        // once and not every frame.
        if (!bullettimefxstate) {
            Play(enterBulletTimeFx, otherfx);
            bullettimefxstate = true;
        }
        // Eases towards the slow speed by at most 3 * dt: with a dt of 0.02, a scale of 1 goes to
        // 0.94 in one frame.
        engine::Time::SetTimeScale(engine::Mathf::MoveTowards(scale, bulletTimeSpeed, 3.0f * dt));
    } else {
        if (bullettimefxstate) {
            Play(exitBulletTimeFx, otherfx);
            bullettimefxstate = false;
            // Needed because Die and ActivateBulletTime clear only the flag; the walker's speed is
            // put back here.
            if (walker) walker->moveSpeedMult = 1.0f;
        }
        // Within 0.05 of normal the scale snaps to exactly 1; a scale above 1 snaps as well.
        if (1.0f - std::fabs(scale) > 0.05f)
            engine::Time::SetTimeScale(engine::Mathf::MoveTowards(scale, 1.0f, 3.0f * dt));
        else
            engine::Time::SetTimeScale(1.0f);
    }
}

void ArmouredGunController::Regenerate() {
    // Starvation and thirst also stamp timeLastDamaged, so they hold regeneration back just as a
    // hit does.
    if (regenerateHealth && hitPoints < maxRegenHealth && engine::Time::Now() > timeLastDamaged + healthRegenDelay)
        HealPlayer(healthRegenRate * engine::Time::DeltaTime(), false);
}

void ArmouredGunController::Meters() {
    const float now = engine::Time::Now();
    // One row of settings and state for each need. The references point at the controller's own
    // members, so the loop below changes them directly.
    struct Meter {
        bool on;
        engine::Ref<engine::GameObject>& display;
        float& points;
        float max, interval, dmgInterval, dmgAmt;
        float& last;
        float& lastDamage;
        void (ArmouredGunController::*update)(float);
        bool viaMessage;
    };
    // The values are matched to the struct by position, so a new field must go in the same place
    // in both rows and in Meter.
    Meter meters[] = {
        {usePlayerHunger, hungerGuiObjInstance, hungerPoints, maxHungerPoints, hungerInterval, starveInterval,
         starveDmgAmt, lastHungerTime, lastStarveTime, &ArmouredGunController::UpdateHunger, true},
        {usePlayerThirst, thirstGuiObjInstance, thirstPoints, maxThirstPoints, thirstInterval, thirstDmgInterval,
         thirstDmgAmt, lastThirstTime, lastThirstDmgTime, &ArmouredGunController::UpdateThirst, false},
    };
    for (Meter& m : meters) {
        if (!m.on) {
            if (engine::GameObject* d = m.display) d->SetActive(false);
            continue;
        }
        if (engine::GameObject* d = m.display) d->SetActive(true);
        // The update call also stamps `last`, which makes this one point per interval.
        if (now > m.last + m.interval) (this->*m.update)(1.0f);
        // Exact equality works because the update functions clamp the points to this same maximum.
        if (m.points == m.max && now > m.lastDamage + m.dmgInterval && hitPoints > 0.0f) {
            // The amount is added, so a loss needs a negative value: -5 at 20 health leaves 15.
            HealPlayer(m.dmgAmt, true);
            PainFade(PainColor.a);
            if (hitPoints < 1.0f) {
                if (m.viaMessage)
                    gameObject().SendMessage("Die");
                else
                    Die();
            }
            timeLastDamaged = now;
            m.lastDamage = now;
        }
    }
}

void ArmouredGunController::AimState() {
    const ArmouredInputControl* input = InputComponent;
    // A tap toggles aiming, while a long hold aims only as long as it lasts. With a scaled delay
    // of 0.4, a press switches zoomed on; letting go after 0.2 keeps it, and letting go after 1
    // clears it.
    const ArmouredWeaponBehaviour* weapon = WeaponBehaviorComponent;
    const ArmouredIronsights* sights = IronsightsComponent;
    const ArmouredRigidbody* walker = FPSWalkerComponent;
    const float now = engine::Time::Now();
    // The delay shrinks with the time scale: 0.4 at half speed is compared as 0.2.
    const float scaledDelay = zoomDelay * engine::Time::TimeScale();
    const bool crawling = walker && walker->proneMove;
    const bool allowed = input && input->zoomHold && weapon && weapon->canZoom && !blockState &&
                         !(sights && sights->reloading) && !crawling && !(walker && walker->hideWeapon);
    if (allowed) {
        // The two state flags let each press and each release act once, in the frame where it
        // begins.
        if (!zoomStartState) {
            zoomStart = now;
            zoomStartState = true;
            zoomEndState = false;
            if (zoomEnd - zoomStart < scaledDelay) zoomed = !zoomed;
        }
    } else if (input) {
        // A blocked hit that cancels the guard leaves blockState set, which forbids aiming.
        // Letting go of the zoom button lifts that, so the player must press again.
        if (!input->zoomHold) blockState = false;
        if (!zoomEndState) {
            zoomEnd = now;
            zoomEndState = true;
            zoomStartState = false;
            if (now - zoomStart > scaledDelay) zoomed = false;
        }
    }
    // Crawling breaks aiming off at once and resets the flags, so a button still held counts as a
    // new press afterwards.
    if (crawling) {
        zoomed = false;
        zoomStartState = false;
        zoomEndState = true;
    }
}

void ArmouredGunController::UseRay() {
    LevelsUIManager* ui = LevelsUIManager::instance;
    engine::GameObject* useButton = ui ? ui->UsePickupButton.get() : nullptr;
    // Hidden first in every frame; it comes back below only while the ray rests on something
    // usable.
    if (useButton) useButton->SetActive(false);
    const ArmouredInputControl* input = InputComponent;
    const bool held = input && input->useHold;
    const float now = engine::Time::Now();
    if (!held && useState) {
        useReleaseTime = now;
        useState = false;
    } else if (held && !useState) {
        usePressTime = now;
        // The ray has not been cast yet in this frame, so this is what the player was looking at
        // when pressing. The pickup below requires the ray to still hit the same collider.
        objToPickup = hit.collider;
        useState = true;
    }
    const ArmouredIronsights* sights = IronsightsComponent;
    const ArmouredWeaponBehaviour* weapon = WeaponBehaviorComponent;
    ArmouredRigidbody* walker = FPSWalkerComponent;
    engine::GameObject* cam = camera();
    const bool running = walker && walker->canRun && walker->inputY != 0.0f;
    // No using while reloading, carrying something or running, nor for 0.4 seconds after a sprint
    // stops. The return also drops the backstab, which must not outlive the ray that justified it.
    if (!sights || sights->reloading || !weapon || weapon->lastReload || !cam || (walker && walker->holdingObject) ||
        running || (walker && now < walker->sprintStopTime + 0.4f)) {
        canBackstab = false;
        return;
    }
    const engine::Vector3 from = cam->transform().position();
    const engine::Vector3 along = cam->transform().forward();
    // The eye sits a fixed height over the body's middle, so a body shorter than the reference one
    // lowers it by half the difference: the reach shrinks by as much, and a box at the feet stays
    // within it.
    const float reach = reachDistance + (walker ? 0.5f * walker->playerHeightMod : 0.0f);
    // Cleared so that a miss leaves no collider for the next press to remember.
    hit = {};
    if (engine::Physics::Raycast(from, along, hit, reach, rayMask)) {
        engine::GameObject* target = hit.collider ? &hit.collider->gameObject() : nullptr;
        // A character under the ray: a blade may stab him from behind, an ally follows on use.
        kits::fps::NpcAI* ai = target && target->layer() == NpcLayer ? target->GetComponentInParent<kits::fps::NpcAI>() : nullptr;
        AIComponent = ai;
        const auto* health = ai ? ai->GetComponent<EnemyVehicleCharacterDamage>() : nullptr;
        // Needs a weapon with a melee swing, a position behind the character and a victim still
        // alive. A character without the damage component counts as alive.
        canBackstab = ai && weapon->meleeSwingDelay > 0.0f && ai->IsBehind(transform().position()) &&
                      (!health || health->hitPoints > 0);
        // pickUpBtnState together with held is true only as a press begins, so one press flips
        // between following and staying once.
        if (ai && ai->enabled() && ai->factionNum == kits::fps::NpcAI::Ally && ai->followOnUse && pickUpBtnState && held) {
            ai->CommandFollow(!ai->following);
            pickUpBtnState = false;
            if (walker) walker->cancelSprint = true;
        }
        if (target && target->CompareTag("Usable")) {
            if (useButton) useButton->SetActive(true);
            // Accepts a short tap: pressed at 10.0 and released at 10.2, the difference is -0.2
            // and the pickup happens in the next frame. A release at 10.5 is too late. A press
            // within 0.4 seconds of the last release counts at once.
            if (pickUpBtnState && usePressTime - useReleaseTime < 0.4f && now < usePressTime + 0.4f &&
                objToPickup == hit.collider) {
                // The weapons hang under the camera beside this body: the box is handed the rig that
                // holds both, or its rounds would find no gun to go into.
                engine::Transform* rig = cam->transform().parent();
                target->SendMessageUpwards("PickUpItem", engine::Value(rig ? &rig->gameObject() : &gameObject()),
                                           engine::SendOptions::DontRequireReceiver);
                // Neither message needs a receiver, so an object may answer to being picked up, to
                // being activated, or to both.
                target->SendMessageUpwards("ActivateObject", {}, engine::SendOptions::DontRequireReceiver);
                pickUpBtnState = false;
                if (walker) walker->cancelSprint = true;
                // The end of Update may set pickUpBtnState to true again at once, so the old press
                // time and the forgotten target are what stop a second pickup.
                usePressTime = -8.0f;
                objToPickup = nullptr;
            }
        } else {
            // Looking at another near object drops the pending tap.
            objToPickup = nullptr;
        }
        // Anything within reach takes the use button; only a miss goes on to the long-range order
        // below.
        return;
    }
    canBackstab = false;
    // The far ray sends followers to the point it hits, up to 500 units away, at most once every
    // half second and only on surfaces in layer 0.
    if (now > moveCommandedTime + 0.5f && engine::Physics::Raycast(from, along, hit2, 500.0f, rayMask)) {
        engine::GameObject* target = hit2.collider ? &hit2.collider->gameObject() : nullptr;
        if (target && target->layer() == 0 && pickUpBtnState && held)
            if (kits::fps::NpcRegistry* npcs = NPCRegistryComponent) {
                npcs->MoveFollowersTo(hit2.point);
                moveCommandedTime = now;
                pickUpBtnState = false;
            }
    }
}

void ArmouredGunController::UpdateHitTime() {
    hitTime = engine::Time::Now();
    // Cleared on each hit, so the marker sound can play again even while the marker from the last
    // hit is still showing.
    hitMarkerState = false;
}

void ArmouredGunController::UpdateHitmarker() {
    const float now = engine::Time::Now();
    const ArmouredWeaponBehaviour* weapon = WeaponBehaviorComponent;
    const bool marking = now < hitTime + 0.3f;
    if (engine::GameObject* marker = hitmarkerGuiObjInstance) marker->SetActive(marking);
    if (marking) {
        // The marker shows for any reported hit, but its sound is kept for weapons without a melee
        // swing. The flag limits it to one sound per hit.
        if (!hitMarkerState && weapon && weapon->meleeSwingDelay == 0.0f && !weapon->meleeActive && hitmarkfx) {
            Play(hitMarker, hitmarkfx);
            hitMarkerState = true;
        }
    } else {
        hitMarkerState = false;
    }
}

// ---- health ----

void ArmouredGunController::ShowHealth() {
    // Only the shown number is rounded; hitPoints keeps its fraction. Hidden displays are updated
    // too, so they are right when they appear.
    const float shown = DisplayValue(hitPoints);
    if (engine::GameObject* display = healthGuiObjInstance)
        for (HealthText* text : display->GetComponentsInChildren<HealthText>(true))
            text->healthGui = shown;
}

void ArmouredGunController::PainFade(float alpha) {
    painFadeColor = PainColor;
    // The strength passed in replaces the alpha of PainColor. ApplyDamage passes a fifth of the
    // damage, so 2 gives 0.4, and 5 or more gives the full colour.
    painFadeColor.a = engine::Mathf::Clamp01(alpha);
    if (kits::fps::ScreenFade* fade = painFadeObj) fade->Flash(painFadeColor, painTexture, PainFadeSeconds);
}

void ArmouredGunController::KickView(float damage) {
    engine::GameObject* cam = camera();
    if (!cam) return;
    std::uniform_int_distribution<int> draw(-100, 100);
    const float pitch = KickAngle(draw(random_)), yaw = KickAngle(draw(random_));
    const ArmouredWeaponBehaviour* weapon = WeaponBehaviorComponent;
    // Aiming steadies the view only with real sights; a weapon whose zoom is a guard gets no such
    // reduction.
    const float blend =
        KickBlend(damage, painScreenKickAmt, zoomed && weapon && !weapon->zoomIsBlock, blockState);
    if (auto* look = cam->GetComponent<kits::fps::FirstPersonCamera>()) {
        // Lowering the Euler pitch raises the view.
        look->Kick(pitch * blend, -yaw * blend);
        // The look component keeps its own angles, so the kick goes through it. The rotation below
        // is for cameras without one.
        return;
    }
    const engine::Quaternion now = cam->transform().localRotation();
    engine::Vector3 e = now.EulerAngles();
    const engine::Quaternion target = engine::Quaternion::Euler({e.x - pitch, e.y - yaw, e.z});
    // Goes only the `blend` share of the way to the full kick: 0.1 of a 50 degree turn is about 5
    // degrees.
    cam->transform().SetLocalRotation(engine::Quaternion::Slerp(now, target, blend));
}

void ArmouredGunController::ApplyDamage(const kits::weapons::Damage& damage) {
    ApplyDamage(damage.amount, damage.attacker ? &damage.attacker->gameObject() : nullptr, damage.melee);
}

void ArmouredGunController::ApplyDamage(float damage, engine::GameObject* attacker, bool isMeleeAttack) {
    ArmouredWeaponBehaviour* weapon = WeaponBehaviorComponent;
    // The block rules and the end of this method read the weapon, so without one the hit is
    // dropped as a whole.
    if (!weapon) return;
    // A dead player takes no more damage, so Die is not sent again from here. The leftover
    // fraction is set to 0 unless negative health may be shown.
    if (hitPoints < 1.0f) {
        if (!showHpUnderZero) hitPoints = 0.0f;
        return;
    }
    const float now = engine::Time::Now();
    engine::GameObject* cam = camera();
    // A guard needs a known attacker, a raised blocking weapon and no attack still under way; some
    // weapons stop only melee hits.
    if (attacker && weapon->zoomIsBlock && weapon->blockDefenseAmt > 0.0f && zoomed &&
        (!weapon->onlyBlockMelee || isMeleeAttack) && now > weapon->shootStartTime + weapon->fireRate) {
        const engine::Vector3 toAttacker =
            (attacker->transform().position() - transform().position()).Normalized();
        blockAngle = engine::Vector3::Dot(toAttacker, transform().forward());
        // The dot product is the cosine of the angle to the attacker, so a coverage of 0.5 guards
        // about 60 degrees to either side, and a larger value guards less.
        if (blockAngle > weapon->blockCoverage) {
            Play(weapon->blockSound, otherfx);
            if (engine::GameObject* fx = blockParticles; fx && cam) {
                fx->transform().SetPosition(cam->transform().position() +
                                            cam->transform().forward() * blockParticlesPos);
                for (auto* ps : fx->GetComponentsInChildren<engine::ParticleSystem>())
                    ps->Emit(static_cast<int>(std::nearbyint(ps->emissionRate)));
            }
            blockState = true;
            // Everything after this uses the reduced damage: with a defence of 0.75, a hit of 20
            // counts as 5.
            damage *= 1.0f - weapon->blockDefenseAmt;
        }
    }
    timeLastDamaged = now;
    // Invulnerability spares only the health; the flash, the sound and the kick still follow.
    if (!invulnerable) hitPoints -= damage;
    ShowHealth();
    if (!blockState) PainFade(damage / 5.0f);
    // Pain sounds are spaced by a random 0.5 to 0.75 seconds so that rapid hits do not pile up.
    // The timer moves only when a sound was chosen.
    if (now > gotHitTimer) {
        const ArmouredRigidbody* walker = FPSWalkerComponent;
        bool played = false;
        if (walker && walker->holdingBreath) {
            if (painDrown) {
                Play(painDrown, otherfx);
                played = true;
            }
        } else if (!blockState && painBig && painLittle) {
            // The health tested is what remains after this hit: a hit of 10 that leaves 35 already
            // gets the big sound.
            Play(damage > 30.0f || hitPoints < 40.0f ? painBig : painLittle, otherfx);
            played = true;
        }
        if (played) gotHitTimer = now + std::uniform_real_distribution<float>(0.5f, 0.75f)(random_);
    }
    // Must run before the lines below change zoomed and blockState, since the strength of the kick
    // depends on both.
    KickView(damage);
    if (weapon->zoomIsBlock) {
        // Either the hit breaks the guard, and blockState stays set until the zoom button is
        // released, or the guard holds and is ready for the next hit.
        if (weapon->hitCancelsBlock)
            zoomed = false;
        else
            blockState = false;
    }
    // Sent last, so the display, sound and kick of the fatal hit have already been handled.
    if (hitPoints < 1.0f) gameObject().SendMessage("Die");
}

void ArmouredGunController::HealPlayer(float healAmt, bool) {
    // Healing does not revive: below 1 the call changes nothing.
    if (hitPoints < 1.0f) return;
    // Only the upper end is limited. Meters passes its losses through here as negative amounts.
    hitPoints = hitPoints + healAmt > maximumHitPoints ? maximumHitPoints : hitPoints + healAmt;
    ShowHealth();
}

void ArmouredGunController::UpdateHunger(float amount) {
    if (hitPoints < 1.0f) return;
    // More points mean more hunger, and a negative amount eases it. The limits are 0 and the
    // maximum at which Meters starts taking health.
    hungerPoints = engine::Mathf::Clamp(hungerPoints + amount, 0.0f, maxHungerPoints);
    if (engine::GameObject* d = hungerGuiObjInstance)
        for (auto* display : d->GetComponentsInChildren<kits::fps::VitalDisplay>(true))
            display->Show(DisplayValue(hungerPoints), hungerPoints <= 65.0f   ? display->textColor
                                                      : hungerPoints <= 85.0f ? engine::Color{1, 0.92f, 0.016f, 1}
                                                                              : engine::Color{1, 0, 0, 1});
    // Restarts the interval on every change, so eating also delays the next point.
    lastHungerTime = engine::Time::Now();
}

void ArmouredGunController::UpdateThirst(float amount) {
    if (hitPoints < 1.0f) return;
    // The same rules as for hunger, on the thirst fields: up to 65 keeps the text's own colour, up
    // to 85 is yellow and above that red.
    thirstPoints = engine::Mathf::Clamp(thirstPoints + amount, 0.0f, maxThirstPoints);
    if (engine::GameObject* d = thirstGuiObjInstance)
        for (auto* display : d->GetComponentsInChildren<kits::fps::VitalDisplay>(true))
            display->Show(DisplayValue(thirstPoints), thirstPoints <= 65.0f   ? display->textColor
                                                      : thirstPoints <= 85.0f ? engine::Color{1, 0.92f, 0.016f, 1}
                                                                              : engine::Color{1, 0, 0, 1});
    lastThirstTime = engine::Time::Now();
}

// ---- death and restart ----

void ArmouredGunController::Die() { Die(true); }

// Does not test the health; callers decide when the player is dead. The flag chooses between the
// rewarded offer to recover and the game over screen.
void ArmouredGunController::Die(bool showRewardedVideo) {
    ++deaths_;
    // Clearing the flag is enough: BulletTime then brings the time scale and the walker's speed
    // back to normal.
    bulletTimeActive = false;
    ArmouredRigidbody* walker = FPSWalkerComponent;
    Play(walker && walker->drowning ? dieDrown : die, otherfx);
    if (walker) {
        // Zeroed so that the last movement input does not carry the dead body on.
        walker->inputX = walker->inputY = 0.0f;
        walker->cancelSprint = true;
    }
    engine::EventLog::Write("player died");
    LevelsUIManager* ui = LevelsUIManager::instance;
    // Without the level screens the death is still counted and logged.
    if (!ui) return;
    if (showRewardedVideo)
        ui->ShowHealthRewardedVideoScreen();
    else
        ui->LockScreens(ScreenName::GameOverScreen, false);
}

void ArmouredGunController::RestartMap() {
    // A restart can come from a stopped or slowed game, so time is set running first.
    engine::Time::SetTimeScale(1.0f);
    if (kits::fps::ScreenFade* fade = levelLoadFadeObj)
        fade->FadeScene(engine::Color::Black(), 2.0f, false);
    else
        engine::Engine::Current().LoadScene(engine::Engine::Current().activeScene().buildIndex());
    // Stops BulletTime from touching the time scale from here on.
    restarting = true;
    if (ArmouredRigidbody* walker = FPSWalkerComponent) {
        walker->inputX = walker->inputY = 0.0f;
        walker->cancelSprint = true;
    }
    if (ArmouredWeaponBehaviour* weapon = WeaponBehaviorComponent) weapon->shooting = false;
}

engine::Sequence ArmouredGunController::ActivateBulletTime(float duration) {
    // A second call while slow motion is on neither restarts nor extends it.
    if (bulletTimeActive) co_return;
    bulletTimeActive = true;
    bulletTimeStart_ = engine::Time::Now();
    // Checked about every 0.1 seconds, so the end can come slightly late: started at 10 for 2
    // seconds, it stops at the first check after 12.
    while (engine::Time::Now() <= bulletTimeStart_ + duration)
        co_await engine::WaitSeconds(0.1);
    bulletTimeActive = false;
}

void ArmouredGunController::SetKitPlayerHealth(float health) {
    // Writes to the kit's player component, if the scene has one; this controller's own hitPoints
    // are not touched.
    if (auto* kit = engine::FindObjectOfType<kits::fps::KitPlayer>()) kit->hitPoints = health;
}

void ArmouredGunController::RestoreControl() {
    if (engine::GameObject* cam = camera())
        if (auto* look = cam->GetComponent<kits::fps::FirstPersonCamera>()) look->lookEnabled = true;
}

} // namespace game
