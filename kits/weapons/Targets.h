#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RandomSeed.h"
#include "engine/serialize/ContentLibrary.h"
#include "kits/weapons/Damage.h"

#include <memory>
#include <random>
#include <vector>

namespace engine {
class AudioClip;
}

namespace kits::weapons {

// A crate, bottle or pane that takes a number of hits and breaks: its intact look goes, its
// broken pieces (a template) fly apart, a sound plays.
class BreakableObject : public engine::Behaviour, public Damageable {
    CONVOY_COMPONENT(BreakableObject, engine::Behaviour)
public:
    float hitPoints = 40.0f;
    engine::Template brokenObject; // pieces left behind, optional
    float piecesForce = 3.0f;      // outward push given to the pieces' bodies
    std::vector<std::shared_ptr<engine::AudioClip>> breakSounds;
    float breakVolume = 1.0f;

    TargetKind targetKind() const override { return TargetKind::Breakable; }
    bool AcceptsDamage() const override { return !broken_; }
    void ApplyDamage(const Damage& damage) override;
    bool IsFinished() const override { return broken_; }
    bool broken() const { return broken_; }

    static void Reflect(engine::TypeBuilder<BreakableObject>& t);

private:
    void Break(const Damage& damage);
    bool broken_ = false;
    std::mt19937 random_{engine::NextRandomSeed()};
};

// A prop hanging or balanced in place (a sign, a pot, a fruit crate on a ledge) that falls when
// hit: its body stops being kinematic and takes the blow's push.
class FallingObject : public engine::Behaviour, public Damageable {
    CONVOY_COMPONENT(FallingObject, engine::Behaviour)
public:
    float push = 2.0f;
    std::shared_ptr<engine::AudioClip> fallSound;

    TargetKind targetKind() const override { return TargetKind::FallingProp; }
    bool AcceptsDamage() const override { return !fallen_; }
    void ApplyDamage(const Damage& damage) override;
    bool IsFinished() const override { return fallen_; }
    bool fallen() const { return fallen_; }

    void Awake() override;

    static void Reflect(engine::TypeBuilder<FallingObject>& t);

private:
    bool fallen_ = false;
};

// A mine that goes off when shot or stepped on: every target within `radius` takes a blast that
// falls off with distance, bodies are thrown, the mine is gone.
class Mine : public engine::Behaviour, public Damageable {
    CONVOY_COMPONENT(Mine, engine::Behaviour)
public:
    float radius = 5.0f;
    float blastDamage = 200.0f;
    float blastForce = 600.0f;
    engine::LayerMask blastMask = engine::LayerMask::DefaultRaycastLayers();
    bool triggeredByContact = true; // a body entering its trigger sets it off
    std::shared_ptr<engine::AudioClip> blastSound;
    int explosionPoolIndex = -1; // the pool entry of the blast effect, -1 for none

    TargetKind targetKind() const override { return TargetKind::Mine; }
    bool AcceptsDamage() const override { return !exploded_; }
    void ApplyDamage(const Damage& damage) override;
    bool IsFinished() const override { return exploded_; }
    bool exploded() const { return exploded_; }
    void Detonate();

    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<Mine>& t);

private:
    bool exploded_ = false;
    engine::Transform* lastAttacker_ = nullptr;
    bool lastFromPlayer_ = false;
};

// The hit points of a person in the world that is not the player: bystanders, guards and robbers
// on foot. Hits only count while its AI (any behaviour) is switched on; at 0 it dies.
class NpcHealth : public engine::Behaviour, public Damageable {
    CONVOY_COMPONENT(NpcHealth, engine::Behaviour)
public:
    float hitPoints = 100.0f;
    engine::Ref<engine::Behaviour> m_ai; // none: always takes damage
    // Shown in its place once it dies (a body that lies where it fell), optional.
    engine::Template deadReplacement;
    std::shared_ptr<engine::AudioClip> dieSound;

    TargetKind targetKind() const override { return TargetKind::NpcHealth; }
    bool AcceptsDamage() const override;
    void ApplyDamage(const Damage& damage) override;
    bool IsFinished() const override { return dead_; }
    bool dead() const { return dead_; }

    static void Reflect(engine::TypeBuilder<NpcHealth>& t);

private:
    void Die(const Damage& damage);
    bool dead_ = false;
};

// A part of a person (head, torso, limbs) that passes hits on to its health, scaled: a head shot
// counts for more.
class NpcBodyPart : public engine::Behaviour, public Damageable {
    CONVOY_COMPONENT(NpcBodyPart, engine::Behaviour)
public:
    engine::Ref<NpcHealth> m_health;
    float damageMultiplier = 1.0f;

    TargetKind targetKind() const override { return TargetKind::NpcBodyPart; }
    bool AcceptsDamage() const override { return m_health && m_health->AcceptsDamage(); }
    void ApplyDamage(const Damage& damage) override;
    bool IsFinished() const override { return m_health && m_health->dead(); }

    static void Reflect(engine::TypeBuilder<NpcBodyPart>& t);
};

} // namespace kits::weapons
