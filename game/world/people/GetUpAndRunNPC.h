#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace engine {
class Animator;
class AudioSource;
} // namespace engine

namespace game {

// A civilian or hostage who waits, gets up if seated, and runs off along a fixed path (fleeing a
// robbery, or freed), disappearing at its end when asked to.
class GetUpAndRunNPC : public engine::Behaviour {
    CONVOY_COMPONENT(GetUpAndRunNPC, engine::Behaviour)
public:
    static constexpr float RunStartDelay = 1.0f; // between getting up and running

    engine::Ref<engine::Animator> m_anim;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Transform> m_transform;
    int currentWaypoint = 0;
    bool taskComplete = false;
    engine::Ref<engine::Transform> pathParent;
    std::vector<engine::Ref<engine::Transform>> paths;
    float moveSpeed = 1;
    float moveAnimSpeed = 1;
    float rotationSpeed = 1;
    float stoppingDistance = 0;
    float startDelay = 0;
    bool isSittingAtStart = false;
    bool disableWhenReached = false;

    void GetUpAndRun();
    void GetUp();
    void Run();
    void MoveOnWaypoints();

    void Awake() override;
    void Start() override;

    static void Reflect(engine::TypeBuilder<GetUpAndRunNPC>& t);

private:
    engine::Sequence Initialize();
    engine::Sequence MovingUpdate();
    // Without an animator: cross-fades to a clip of the figure below (sit, get up, run, idle).
    void PlayFigureClip(const char* clip);
};

// Points a character's look and hands at targets (holding something, hands up) in the IK pass.
class NpcIkControl : public engine::Behaviour {
    CONVOY_COMPONENT(NpcIkControl, engine::Behaviour)
public:
    engine::Ref<engine::Animator> animator;
    bool ikActive = false;
    engine::Ref<engine::Transform> leftHandPos;
    engine::Ref<engine::Transform> rightHandPos;
    engine::Ref<engine::Transform> lookObj;

    void Awake() override;
    void OnAnimatorIK(int layer) override;

    static void Reflect(engine::TypeBuilder<NpcIkControl>& t);
};

// The jeep of the hostage rescues: shows the freed hostages riding it and swings the camera to a
// front view that slides along the jeep.
class JeepController : public engine::Behaviour {
    CONVOY_COMPONENT(JeepController, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> rescueHostages;
    engine::Ref<engine::GameObject> Explosion;

    void RescueHostages(bool shouldRescue);

    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<JeepController>& t);
};

} // namespace game
