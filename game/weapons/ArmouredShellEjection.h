#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RandomSeed.h"
#include "kits/weapons/ObjectPool.h"

#include <memory>
#include <random>
#include <vector>

namespace engine {
class AudioClip;
class Rigidbody;
} // namespace engine

namespace game {

class ArmouredWeaponBehaviour;

// A spent case thrown out of a gun: it spins, rides along with the weapon for a moment, is let go
// with the speed of whatever the weapon rides on (the armoured van), rattles once where it lands and
// goes back to the pool after `shellDuration` seconds.
class ArmouredShellEjection : public engine::Behaviour, public kits::weapons::Pooled {
    CONVOY_COMPONENT(ArmouredShellEjection, engine::Behaviour)
public:
    engine::Ref<ArmouredWeaponBehaviour> WeaponBehaviorComponent;
    engine::Ref<engine::Rigidbody> RigidbodyComponent;
    engine::Ref<engine::Rigidbody> PlayerRigidbodyComponent; // none: it is let go at rest
    engine::Ref<engine::GameObject> playerObj, gunObj;
    std::vector<std::shared_ptr<engine::AudioClip>> shellSounds;
    bool parentState = true;
    bool soundState = true;
    float rotateAmt = 0.1f;
    float shellRotateUp = 0.25f, shellRotateSide = 0.25f;
    int shellDuration = 5;
    float shellRemovalTime = 0.0f;
    float startTime = 0.0f;
    int RBPoolIndex = 1;
    bool bulletTime = false; // set by the player's slow motion: the case leaves the gun sooner

    // Starts the case's flight; it rides under `rideParent` until it is let go.
    void InitializeShell(float rotateUp, float rotateSide, int duration, engine::Transform* rideParent);

    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Reflect(engine::TypeBuilder<ArmouredShellEjection>& t);

private:
    std::mt19937 random_{engine::NextRandomSeed()};
};

} // namespace game
