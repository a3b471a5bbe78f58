#pragma once

#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Rigidbody;
class Transform;
} // namespace engine

namespace kits::weapons {

// What one blow carries to whatever it hits: a bullet, a melee swing, a blast, a robber's shot.
struct Damage {
    float amount = 0.0f;
    engine::Vector3 direction;       // the way the blow travelled
    engine::Vector3 attackerPosition; // where it came from
    engine::Vector3 point;           // where it landed
    engine::Transform* attacker = nullptr;
    bool fromPlayer = false;
    bool explosion = false;
    bool melee = false;
    engine::Rigidbody* hitBody = nullptr; // the body part that took it, for a limp fall
    float bodyForce = 0.0f;
};

// The kinds of target a blow can reach. Weapons choose among them by the hit object's layer.
enum class TargetKind { Player, NpcHealth, NpcBodyPart, Robber, Breakable, FallingProp, Explosive, Mine };

const char* TargetKindName(TargetKind kind);

// The one interface of everything that takes damage. Weapons, explosions, the mounted gun and the
// robbers' gunfire all reach their targets through it; each target decides what a blow does to it.
class Damageable {
public:
    virtual ~Damageable() = default;
    virtual TargetKind targetKind() const = 0;
    // False while the target cannot be hurt: an NPC whose AI is switched off, a crate already broken.
    virtual bool AcceptsDamage() const { return true; }
    virtual void ApplyDamage(const Damage& damage) = 0;
    // Whether the last blow finished it (a kill, a broken crate, a fired mine).
    virtual bool IsFinished() const { return false; }
};

// Layers the hit rules and the marks read.
namespace layers {
inline constexpr int Default = 0;
inline constexpr int Breakables = 1;
inline constexpr int NoMarks = 9;
inline constexpr int Vehicles = 10;
inline constexpr int PlayerBody = 11;
inline constexpr int Ragdolls = 12; // limp figures: they meet the world, not each other or the player
inline constexpr int Characters = 13;
inline constexpr int PlayerAsTarget = 20;
inline constexpr int RocketTargets = 23;
} // namespace layers

// What a weapon's hit did.
struct HitResult {
    int targets = 0;  // targets that took the damage
    bool killed = false; // one of them was finished by it
    const char* firstTarget = nullptr;
};

// Delivers a weapon's hit to the targets on `target` by the rules of its layer: characters (13)
// give it to NPC health, robbers and body parts, all that apply; breakables (1) to a breakable;
// the default layer (0) to a falling prop, and then to the first of a breakable, an explosive or a
// mine; the player's layers (11, 20) to the player, unless the blow is the player's own. Any other
// layer takes no weapon damage.
HitResult DeliverHit(engine::GameObject& target, const Damage& damage);

// Delivers a blast to every target on the object that accepts it, whatever its layer.
HitResult DeliverBlast(engine::GameObject& target, const Damage& damage);

// A blast at `center`: every object with a collider on `mask` within `radius` (except `spared`)
// takes `damage` falling off to 0 at the edge, and bodies are thrown by `force`.
struct Blast {
    engine::Vector3 center;
    float radius = 5.0f;
    float damage = 200.0f;
    float force = 600.0f;
    engine::LayerMask mask = engine::LayerMask::DefaultRaycastLayers();
    engine::Transform* attacker = nullptr;
    bool fromPlayer = false;
    engine::GameObject* spared = nullptr;
};
HitResult Explode(const Blast& blast);

} // namespace kits::weapons
