/*
 * Runs the end of a hostage rescue: one component watches the hostages, the other plays the scene
 * as a sequence over many frames. Enabling the task starts the sequence, which frees the hostages,
 * polls the group until they are aboard, steps the jeep from waypoint to waypoint and then raises
 * the blink panel. The two meet only in the group's state: a death sets its failed flag, and the
 * sequence reads that flag while it waits for boarding.
 */
#include "game/world/people/Hostages.h"

#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/Text.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/world/VehicleCameraAngles.h"
#include "game/world/PathStep.h"
#include "game/world/people/GetUpAndRunNPC.h"
#include "game/world/MyVehicleViewConfig.h"
#include "kits/vehicle/VehicleCameraController.h"
#include "kits/vehicle/VehicleViewConfig.h"
#include "kits/weapons/Targets.h"

namespace game {

CONVOY_REGISTER(HostageGroup)
CONVOY_REGISTER(HostageRescueTask)

void HostageGroup::Reflect(engine::TypeBuilder<HostageGroup>& t) {
    t.Field("failMessage", &HostageGroup::failMessage);
    t.Field("failText", &HostageGroup::failText);
    t.Operation("StartRescue", &HostageGroup::StartRescue);
}

void HostageGroup::StartRescue() {
    for (engine::Transform* h : transform().children())
        if (auto* run = h->GetComponent<GetUpAndRunNPC>()) run->SetEnabled(true);
}

// Children without a GetUpAndRunNPC are passed over, so a group with no runners counts as aboard
// at once. A dead hostage keeps the answer false for good, which is why whoever waits on this must
// also test failed() or a time limit.
bool HostageGroup::AllAboard() const {
    for (engine::Transform* h : transform().children()) {
        auto* run = h->GetComponent<GetUpAndRunNPC>();
        if (!run) continue;
        auto* health = h->GetComponent<kits::weapons::NpcHealth>();
        if ((health && health->dead()) || !run->taskComplete) return false;
        // One that vanishes at the end of its run has climbed in once it is gone.
        if (run->disableWhenReached && h->gameObject().activeSelf()) return false;
    }
    return true;
}

void HostageGroup::Update() {
    // The flag is never cleared here, so the failure is logged and shown once even though the dead
    // hostage is still found among the children.
    if (failed_) return;
    for (engine::Transform* h : transform().children())
        if (auto* health = h->GetComponent<kits::weapons::NpcHealth>(); health && health->dead()) {
            Fail();
            return;
        }
}

void HostageGroup::Fail() {
    failed_ = true;
    engine::EventLog::Write("hostage killed: level failed");
    // Set before the UI manager is looked up, so the reason is in place when the screen opens.
    // Without a manager the clock is left running, as there would be no screen to leave by.
    if (engine::Text* message = failMessage) message->SetText(failText);
    LevelsUIManager* ui = LevelsUIManager::instance;
    if (!ui) return;
    // The fight stops behind the screen; restarting or leaving sets the clock going again.
    engine::Time::SetTimeScale(0.0f);
    ui->LockScreens(ScreenName::GameOverScreen, false);
}

void HostageRescueTask::Reflect(engine::TypeBuilder<HostageRescueTask>& t) {
    using H = HostageRescueTask;
    t.Field("m_hostages", &H::m_hostages);
    t.Field("m_jeep", &H::m_jeep);
    t.Field("jeepPath", &H::jeepPath);
    t.Field("m_watchView", &H::m_watchView);
    t.Field("jeepSpeed", &H::jeepSpeed);
    t.Field("jeepTurnRate", &H::jeepTurnRate);
    t.Field("boardingTimeout", &H::boardingTimeout);
    t.Field("driveTimeout", &H::driveTimeout);
}

void HostageRescueTask::OnEnable() { StartSequence("Rescue", Rescue()); }

void HostageRescueTask::Watch(kits::VehicleViewConfig* view) {
    GameController* gc = GameController::instance;
    kits::VehicleCameraController* cam = gc ? gc->vehicleCamera.get() : nullptr;
    if (view && cam && cam->gameObject().activeInHierarchy()) cam->Configure(view);
}

engine::Sequence HostageRescueTask::Rescue() {
    // The task's player set-up points the camera first; the watching view follows it.
    co_await engine::NextFrame();
    Watch(m_watchView);
    if (HostageGroup* hostages = m_hostages) {
        hostages->StartRescue();
        float waited = 0;
        // Three things end the wait: everyone aboard, a death, or the time limit. The frame's time
        // is added after the yield, so it is the frame just waited for that counts.
        while (!hostages->AllAboard() && !hostages->failed() && waited < boardingTimeout) {
            co_await engine::NextFrame();
            waited += engine::Time::DeltaTime();
        }
        // A failed level stops here, with no drive and no blink panel to end the task over the
        // game-over screen.
        if (hostages->failed()) co_return;
        if (!hostages->AllAboard())
            engine::Log::Warning("HostageRescueTask on '", gameObject().Path(), "': hostages still on their way after ",
                                 boardingTimeout, " s; the jeep leaves");
    }
    engine::EventLog::Write("hostages in the jeep");
    if (JeepController* jeep = m_jeep) {
        jeep->RescueHostages(true);
        if (auto* angles = jeep->GetComponentInChildren<VehicleCameraAngles>())
            Watch(CameraAngles::ConfigOf(angles->m_cameraAngles.FrontCameraForward));
        engine::Transform& body = jeep->transform();
        const int points = jeepPath ? jeepPath->childCount() : 0;
        // Each waypoint gets an equal share: 30 s over 5 waypoints gives 6 s each. With no path or
        // no waypoints the share is 0 and the loop below is skipped, which also avoids dividing by
        // zero.
        const float perPoint = points > 0 ? driveTimeout / static_cast<float>(points) : 0;
        for (int i = 0; i < points; ++i) {
            engine::Transform* point = jeepPath->GetChild(i);
            // The count restarts at every waypoint, so time saved on one leg is not passed on to
            // the next. The distance is tested before the step, so a waypoint already reached
            // costs no frame.
            for (float driven = 0; driven < perPoint; driven += engine::Time::DeltaTime()) {
                if (WaypointReached(engine::Vector3::Distance(body.position(), point->position()), 0)) break;
                StepToward(body, point->position(), jeepSpeed, jeepTurnRate, engine::Time::DeltaTime());
                co_await engine::NextFrame();
            }
        }
        engine::EventLog::Write("the jeep has driven the hostages away");
    }
    if (LevelsUIManager* ui = LevelsUIManager::instance) ui->EnableBlinkPanel();
}

} // namespace game
