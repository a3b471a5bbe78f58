#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RandomSeed.h"
#include "kits/fps/NpcRegistry.h"

#include <functional>
#include <memory>
#include <random>

namespace engine {
class Animation;
class AudioClip;
class NavMeshAgent;
struct RaycastHit;
} // namespace engine

namespace kits::fps {

// A character that is not the player: an ally who follows the player when asked, or a hostile who
// fights. A hostile that sees its target waits its reaction time, then shoots in bursts, from cover
// when there is some near (a spot tagged "EnemyCrouchArea"), else side-stepping between bursts;
// its aim is good close up and poor far away. It walks on its navigation agent and plays the
// figure's clips by name. What a shot does to what it hits is the game's: `onShotHit`.
class NpcAI : public engine::Behaviour, public NpcFollower {
    CONVOY_COMPONENT(NpcAI, engine::Behaviour)
public:
    static constexpr const char* CoverTag = "EnemyCrouchArea";
    static constexpr int Ally = 1, Hostile = 2;
    enum class State { Idle = 0, Alerted = 1, Fighting = 2, Following = 3 };

    int factionNum = 2;       // 1: on the player's side (follows on use); 2: hostile to the player
    bool followOnUse = false; // an ally that the use button makes follow
    bool following = false;
    engine::Ref<engine::Transform> target; // whom a hostile fights
    float sightRange = 45;
    float reactionTime = 0.7f; // seen to first shot
    int burstMin = 2, burstMax = 4;
    float shotInterval = 0.16f; // within a burst
    float burstPauseMin = 1.0f, burstPauseMax = 2.2f;
    float accuracyNear = 0.75f; // chance a shot lands, at point blank
    float accuracyFar = 0.1f;   // and at sight range
    float damagePerShot = 8;
    float spreadDegrees = 4; // how far a missed shot goes wide
    float coverSearchRadius = 12;
    float strafeDistance = 3;
    // Farther than this from its target (and out of cover), it advances between bursts instead of
    // side-stepping; 0 never advances.
    float engageRange = 0;
    float eyeHeight = 1.6f;
    // A hostile within this range of its target walks to it even unseen, and after losing sight of
    // it in a fight walks to where it is now (free mode's robbers come looking for the player); 0
    // waits until it sees the target and then only looks where it was last seen.
    float huntRange = 0;
    engine::LayerMask shotMask = engine::LayerMask::DefaultRaycastLayers();
    // The gun's report, played on the character's own audio source at every shot (optional).
    std::shared_ptr<engine::AudioClip> shotSound;
    // A shot that found something: the hit and the damage it carries.
    std::function<void(const engine::RaycastHit& hit, float damage)> onShotHit;

    State state() const { return state_; }
    bool crouching() const { return crouching_; }
    int shotsFired() const { return shotsFired_; }
    // The same run of bursts and misses every time (tests).
    void SeedRandom(uint32_t seed) { random_.seed(seed); }

    // Follow the player (allies), or stop following.
    void CommandFollow(bool follow);
    // Whether `point` is behind this character, close enough to be reached from there.
    bool IsBehind(engine::Vector3 point, float within = 1.6f) const;
    void SetCrouch(bool crouch);
    // Something gave the fight away (a shot that hit it): it turns to the target as if it had seen it.
    void Alert();
    // Goes quiet: no moving, no shooting (it died, or a cut scene holds it).
    void StandDown();

    // NpcFollower
    bool followingPlayer() const override { return following; }
    void MoveTo(engine::Vector3 point) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<NpcAI>& t);

private:
    bool CanSee(engine::Vector3 point) const;
    bool Hunting() const;
    void Fight(float now);
    void Shoot();
    void FindCover();
    void Play(const char* clip);
    float Random(float lo, float hi);

    State state_ = State::Idle;
    bool crouching_ = false;
    bool inCover_ = false;
    bool hasCover_ = false;
    engine::Vector3 cover_;
    float nextShotAt_ = 0;
    int shotsLeftInBurst_ = 0;
    int shotsFired_ = 0;
    int strafeSide_ = 1;
    float lastSeen_ = -100;
    float nextHuntAt_ = 0;
    engine::Vector3 lastSeenAt_;
    std::mt19937 random_{engine::NextRandomSeed()};
};

} // namespace kits::fps
