/*
 * Moves characters along paths, poses them by IK and stages a jeep rescue. For the runner, Start
 * launches a delay that leads to GetUp and Run, and Run launches the per-frame loop that walks the
 * points gathered in Awake; currentWaypoint and taskComplete carry its progress. Poses go to the
 * Animator if there is one and otherwise to plain clips on the figure. The IK and jeep components
 * work on their own: one acts in the animator's IK pass, the other when told to start or end a
 * rescue.
 */
#include "game/world/people/GetUpAndRunNPC.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/serialize/Fields.h"
#include "game/missions/LevelsUIManager.h"
#include "game/world/PathStep.h"
#include "game/world/VehicleCameraAngles.h"

namespace game {

CONVOY_REGISTER(GetUpAndRunNPC)
CONVOY_REGISTER(NpcIkControl)
CONVOY_REGISTER(JeepController)

void GetUpAndRunNPC::Reflect(engine::TypeBuilder<GetUpAndRunNPC>& t) {
    using G = GetUpAndRunNPC;
    t.Field("currentWaypoint", &G::currentWaypoint);
    t.Field("pathParent", &G::pathParent);
    t.Field("moveSpeed", &G::moveSpeed);
    t.Field("moveAnimSpeed", &G::moveAnimSpeed);
    t.Field("rotationSpeed", &G::rotationSpeed);
    t.Field("stoppingDistance", &G::stoppingDistance);
    t.Field("startDelay", &G::startDelay);
    t.Field("isSittingAtStart", &G::isSittingAtStart);
    t.Field("disableWhenReached", &G::disableWhenReached);
    t.Operation("GetUpAndRun", &G::GetUpAndRun);
    t.Operation("GetUp", &G::GetUp);
    t.Operation("Run", &G::Run);
    t.Operation("MoveOnWaypoints", &G::MoveOnWaypoints);
}

void GetUpAndRunNPC::Awake() {
    m_anim = GetComponent<engine::Animator>();
    audioSource = GetComponent<engine::AudioSource>();
    m_transform = &transform();
    // The path is the direct children of pathParent in sibling order, read once here; points added
    // later are not picked up.
    paths.clear();
    if (pathParent)
        for (int i = 0; i < pathParent->childCount(); ++i)
            paths.emplace_back(pathParent->GetChild(i));
}

void GetUpAndRunNPC::Start() {
    if (isSittingAtStart) {
        if (m_anim) m_anim->SetBool("Sitting", true);
        else PlayFigureClip("sit");
    }
    // The wait starts even for someone standing. With startDelay 2 he gets up after 2 s, and
    // RunStartDelay adds 1 s before he moves, about 3 s in all.
    StartSequence("Initialize", Initialize());
}

void GetUpAndRunNPC::PlayFigureClip(const char* clip) {
    // A character with its own state machine is posed by it; our figures carry plain clips.
    if (m_anim) return;
    auto* figure = GetComponentInChildren<engine::Animation>();
    // The IsPlaying test keeps a repeated request from restarting a clip that is already running;
    // a figure without the clip keeps its pose.
    if (figure && figure->HasClip(clip) && !figure->IsPlaying(clip)) figure->CrossFade(clip, 0.2f);
}

engine::Sequence GetUpAndRunNPC::Initialize() {
    co_await engine::WaitSeconds(startDelay);
    GetUpAndRun();
}

void GetUpAndRunNPC::GetUpAndRun() {
    GetUp();
    Run();
}

void GetUpAndRunNPC::GetUp() {
    // With an Animator, clearing the flag is harmless for someone who was not seated. The plain
    // clip has no such state, so it is played just for those who started seated.
    if (m_anim) m_anim->SetBool("Sitting", false);
    else if (isSittingAtStart) PlayFigureClip("get up");
}

void GetUpAndRunNPC::Run() {
    if (engine::AudioSource* steps = audioSource) steps->Play();
    // The steps sound starts at once, while the movement itself waits out RunStartDelay inside the
    // sequence.
    StartSequence("MovingUpdate", MovingUpdate());
}

engine::Sequence GetUpAndRunNPC::MovingUpdate() {
    co_await engine::WaitSeconds(RunStartDelay);
    // Someone with no speed or no path is not shown running on the spot.
    if (moveSpeed > 0 && !paths.empty()) PlayFigureClip("run");
    for (;;) {
        // The end is handled a pass after it is found. With three points, one pass raises
        // currentWaypoint to 3, the next sets taskComplete, and the one after that plays idle,
        // hides him if asked and ends the loop.
        if (taskComplete) {
            PlayFigureClip("idle");
            if (disableWhenReached) gameObject().SetActive(false);
            co_return;
        }
        // An empty path lands here on the first pass, so it counts as completed straight away.
        if (currentWaypoint >= static_cast<int>(paths.size())) {
            taskComplete = true;
        } else {
            MoveOnWaypoints();
            engine::Transform* point = paths[static_cast<size_t>(currentWaypoint)];
            // Measured after the step, so a point reached in this frame is counted in this frame.
            // A missing point gives 0 and is skipped by the test below.
            const float distance = point ? engine::Vector3::Distance(transform().position(), point->position()) : 0;
            // At zero speed he does not advance even when standing on a point, so the loop keeps
            // waiting until moveSpeed is raised. A missing point is passed over at any speed.
            if (!point || (WaypointReached(distance, stoppingDistance) && moveSpeed > 0)) ++currentWaypoint;
        }
        co_await engine::NextFrame();
    }
}

void GetUpAndRunNPC::MoveOnWaypoints() {
    // This is also a registered operation, so it checks the range itself instead of relying on the
    // loop.
    if (currentWaypoint < 0 || currentWaypoint >= static_cast<int>(paths.size())) return;
    engine::Transform* point = paths[static_cast<size_t>(currentWaypoint)];
    if (!point) return;
    // The frame time is passed along with both speeds so that the step can be scaled to the
    // frame's length.
    StepToward(transform(), point->position(), moveSpeed, rotationSpeed, engine::Time::DeltaTime());
    if (m_anim) m_anim->SetFloat("Forward", moveAnimSpeed);
}

void NpcIkControl::Reflect(engine::TypeBuilder<NpcIkControl>& t) {
    t.Field("ikActive", &NpcIkControl::ikActive);
    t.Field("leftHandPos", &NpcIkControl::leftHandPos);
    t.Field("rightHandPos", &NpcIkControl::rightHandPos);
    t.Field("lookObj", &NpcIkControl::lookObj);
}

void NpcIkControl::Awake() {
    // An animator assigned beforehand is kept; the one on this object is just the fallback.
    if (!animator) animator = GetComponent<engine::Animator>();
}

void NpcIkControl::OnAnimatorIK(int) {
    engine::Animator* a = animator;
    if (!a) return;
    using Goal = engine::AvatarIKGoal;
    if (!ikActive) {
        // Only what this component takes hold of is let go; the left hand may be someone else's.
        a->SetIKPositionWeight(Goal::RightHand, 0);
        a->SetIKRotationWeight(Goal::RightHand, 0);
        a->SetLookAtWeight(0);
        return;
    }
    // Without a look target the look weight is left as it is, not set to 0.
    if (engine::Transform* look = lookObj) {
        a->SetLookAtWeight(1);
        a->SetLookAtPosition(look->position());
    }
    // Raises a hand to full weight and puts it at the target's position and rotation. A missing
    // target leaves that hand's weights untouched, so one hand can be held without the other.
    auto hold = [a](Goal goal, engine::Transform* at) {
        if (!at) return;
        a->SetIKPositionWeight(goal, 1);
        a->SetIKRotationWeight(goal, 1);
        a->SetIKPosition(goal, at->position());
        a->SetIKRotation(goal, at->rotation());
    };
    hold(Goal::RightHand, rightHandPos);
    hold(Goal::LeftHand, leftHandPos);
}

void JeepController::Reflect(engine::TypeBuilder<JeepController>& t) {
    t.Field("rescueHostages", &JeepController::rescueHostages);
    t.Field("Explosion", &JeepController::Explosion);
    t.Operation("RescueHostages", &JeepController::RescueHostages);
}

// Showing or hiding the hostages works without the UI; just the camera switch depends on it.
// Ending a rescue returns to the back camera and starts no slide.
void JeepController::RescueHostages(bool shouldRescue) {
    if (engine::GameObject* hostages = rescueHostages) hostages->SetActive(shouldRescue);
    LevelsUIManager* ui = LevelsUIManager::instance;
    if (!shouldRescue) {
        if (ui) ui->SetBackCamera();
        return;
    }
    if (ui) ui->SetFrontForwardCamera();
    // The slide is started on the camera component itself, so it belongs to that component and not
    // to the jeep. A jeep without one still gets the front view, but it stays still.
    if (auto* angles = GetComponentInChildren<VehicleCameraAngles>())
        angles->StartSequence("MoveTransform", angles->MoveTransform());
}

void JeepController::OnDisable() {
    // Switches the blast off along with the jeep, so it is not already showing when the jeep is
    // enabled again.
    if (engine::GameObject* blast = Explosion) blast->SetActive(false);
}

} // namespace game
