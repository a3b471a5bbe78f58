#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RandomSeed.h"
#include "engine/physics/RaycastHit.h"
#include "kits/weapons/WeaponSwitcher.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
class Collider;
template <class S>
class RecordBuilder;
} // namespace engine

namespace game {

class ArmouredWeaponBehaviour;

// How one surface answers a hit: its burst of particles, its marks and its sounds.
struct SurfaceEffect {
    std::string tag;          // the hit object's tag: "Dirt", "Metal", "Wood", "Glass", "Water", "Flesh", ...
    int impactPoolIndex = -1; // pooled particle burst
    bool reaim = true;        // spray the burst out of the surface
    std::vector<int> marks, meleeMarks; // pool entries of the marks left by shots and by blades
    std::vector<std::shared_ptr<engine::AudioClip>> hitSounds, meleeSounds;

    static void Reflect(engine::RecordBuilder<SurfaceEffect>& r);
};

// The player's shot effects: impacts by surface with pooled particles, bullet and blade marks on
// what was hit, tracers along the shots, and the sounds of hits. It sits on the player and follows
// the weapon in hand.
class ArmouredWeaponEffects : public engine::Behaviour, public kits::weapons::WeaponSelectionListener {
    CONVOY_COMPONENT(ArmouredWeaponEffects, engine::Behaviour)
public:
    engine::Ref<ArmouredWeaponBehaviour> WeaponBehaviorComponent;
    std::vector<SurfaceEffect> surfaces;
    std::string defaultSurface = "Metal"; // what untagged objects are made of
    int tracerPoolIndex = -1;
    int npcTracerPoolIndex = -1;
    int bubblePoolIndex = -1;
    int explosionPoolIndex = -1;

    // The hit sound of the last impact, kept when a surface has none.
    std::shared_ptr<engine::AudioClip> hitSound;
    float hitVolumeAmt = 1.0f;

    void ImpactEffects(engine::Collider* hitcol, engine::Vector3 hitPoint, bool NpcAttack, bool meleeAttack,
                       engine::Vector3 rayNormal);
    void BulletMarks(const engine::RaycastHit& hit, bool meleeAttack);
    void BulletTracers(engine::Vector3 direction, engine::Vector3 position, float tracerDist,
                       float tracerDistSwim, bool isPlayer, float distance = 150.0f, bool underWater = false);
    void ExplosionEffect(engine::Vector3 position);

    // The surface a hit object counts as.
    const SurfaceEffect* SurfaceOf(const std::string& tag) const;

    // WeaponSelectionListener
    void OnWeaponSelected(engine::GameObject* weapon, int number) override;

    static void Reflect(engine::TypeBuilder<ArmouredWeaponEffects>& t);

private:
    std::mt19937 random_{engine::NextRandomSeed()};
};

} // namespace game
