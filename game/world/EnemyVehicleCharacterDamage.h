#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RandomSeed.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/ui/UIEvent.h"
#include "kits/weapons/Damage.h"

#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace engine {
class AudioClip;
class Rigidbody;
} // namespace engine
namespace kits::fps {
class BodyRemover;
}

namespace game {

// A robber's health: the gunmen on the robbers' cars, the robbers of shooting tasks and of free
// mode. At no hit points the robber dies once: the scene hears of it (the event, `isDead`, the
// shooting task or the free-mode spawner), and the robber becomes a body, either a dead
// replacement posed like him and pushed by the fatal hit, or his own ragdoll.
class EnemyVehicleCharacterDamage : public engine::Behaviour, public kits::weapons::Damageable {
    CONVOY_COMPONENT(EnemyVehicleCharacterDamage, engine::Behaviour)
public:
    static constexpr float ReplacementPush = 10.0f;
    static constexpr float PushCastRadius = 0.2f;
    static constexpr float PushCastRange = 750.0f;
    static constexpr float BlastCentreDepth = 2.5f; // bodies fly from this far below a blast
    static constexpr float GunDropAhead = 0.35f;

    engine::UIEvent<> onDie{this, "onDie"};
    engine::Ref<kits::fps::BodyRemover> BodyRemoverComponent;
    float hitPoints = 100;
    float initialHitPoints = 0;
    float attackForce = 2.75f;
    engine::Template gunItem;
    engine::Ref<engine::Transform> gunObj;
    engine::Ref<engine::GameObject> gunInst;
    std::vector<engine::Ref<engine::Rigidbody>> bodies;
    bool ragdollActive = false;
    bool ragdollState = false;
    engine::Template deadReplacement;
    engine::Ref<engine::Transform> dead;
    std::shared_ptr<engine::AudioClip> dieSound;
    bool notParent = false;
    bool removeBody = false;
    float bodyStayTime = 15;
    float gunStayTime = -1;
    engine::Vector3 attackerPos2;
    engine::Vector3 attackDir2;
    std::optional<engine::Vector3> attackPoint2; // where the fatal blow landed, when it says
    engine::Ref<engine::Transform> myTransform;
    bool explosionCheck = false;
    engine::LayerMask raymask{1u << 13};
    bool isDead = false;

    void ApplyDamage(float damage, engine::Vector3 attackDir, engine::Vector3 attackerPos,
                     engine::Transform* attacker, bool isPlayer, bool isExplosion, engine::Rigidbody* hitBody,
                     float bodyForce);
    // A blow that only carries an amount (the van's gun in tests, content calls by name).
    void ApplyDamageAmount(float damage) { ApplyDamage(damage, {}, {}, nullptr, false, false, nullptr, 0); }
    void ApplyDamage(float damage) { ApplyDamageAmount(damage); }

    void Die();
    void RagDollDie(engine::Rigidbody* hitBody, float bodyForce);
    // `dst` and its children by name take the world pose of `src` and its namesakes.
    static void CopyTransformsRecurse(engine::Transform& src, engine::Transform& dst);

    // The damage interface.
    kits::weapons::TargetKind targetKind() const override { return kits::weapons::TargetKind::Robber; }
    bool AcceptsDamage() const override { return true; }
    void ApplyDamage(const kits::weapons::Damage& damage) override;
    bool IsFinished() const override { return isDead; }

    void OnEnable() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<EnemyVehicleCharacterDamage>& t);

private:
    engine::Sequence ApplyForce(engine::Ref<engine::Rigidbody> body);
    void PlayDieSound() const;
    void TellTheScene();
    void SetRagdoll(bool active);
    // The living robber steps aside for his limp parts: his own capsule, agent and brain stop, the
    // parts leave the animated hierarchy for his root so that each body's pose is its own.
    void GoLimp();
    // The ragdoll body the fatal blow struck: the one it names, else the nearest to where it landed
    // or to the line it came along.
    engine::Rigidbody* StruckPart(engine::Rigidbody* hitBody) const;
    bool IsPart(const engine::Rigidbody* rb) const;
    engine::Vector3 AwayFromBlast() const;

    std::mt19937 random_{engine::NextRandomSeed()};
    bool initialised_ = false; // the living pose has been set up once
};

} // namespace game
