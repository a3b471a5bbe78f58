/*
 * Turns trigger contacts into the end of a driving task. Entering with the player advances the
 * task, through the blink panel if there is one and directly on the last task. Staying with the
 * van runs Accepts until it passes once, which shows the parking bar and destroys this object. The
 * angle helpers are static and depend only on their arguments.
 */
#include "game/missions/ParkingController.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serialize/Fields.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/LevelsUIManager.h"
#include "game/missions/ParkingBarLoaded.h"
#include "kits/vehicle/VehicleController.h"

#include <cmath>

namespace game {

CONVOY_REGISTER(ParkingController)

void ParkingController::Reflect(engine::TypeBuilder<ParkingController>& t) {
    t.Field("angleRange", &ParkingController::angleRange);
    t.Field("maxDistance", &ParkingController::maxDistance);
}

// Taking off whole turns by ceil leaves a value above -360 and at most 0, so a negative one gets a
// turn back: 370 becomes -350, then 10, while 360 becomes 0 at once.
float ParkingController::WrapAngle(float degrees) {
    float w = degrees - std::ceil(degrees / 360.0f) * 360.0f;
    if (w < 0.0f) w += 360.0f;
    return w;
}

// The vehicle's yaw is turned by 90 degrees before the comparison, and the opposite direction is
// tried too. A spot at 90 with range 20 accepts between 70 and 110, ends excluded: yaw 0 gives a =
// 90, and yaw 180 gives a = 270 but g = 90, so both pass.
bool ParkingController::IsAligned(float spotYaw, float vehicleYaw, float range) {
    const float a = WrapAngle(vehicleYaw + 90.0f);
    const float g = WrapAngle(a - 180.0f);
    const float c = WrapAngle(spotYaw - range);
    const float e = WrapAngle(spotYaw + range);
    // This cannot hold when c is above e, as for a spot at 10 with range 20, where c is 350 and e
    // is 30.
    auto inside = [c, e](float x) { return c < x && x < e; };
    if (inside(a) || inside(g)) return true;
    // The window crosses 0.
    if (c > e) return a > c || a < e || g > c || g < e;
    return false;
}

bool ParkingController::Accepts(engine::Vector3 vehiclePosition, float vehicleYaw, float sqrSpeed) const {
    // Written as a negated less-than so that a NaN speed is refused as well.
    if (!(sqrSpeed < MaxSquaredSpeed)) return false;
    if (engine::Vector3::Distance(transform().position(), vehiclePosition) > maxDistance) return false;
    return IsAligned(transform().eulerAngles().y, vehicleYaw, angleRange);
}

void ParkingController::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    GameController* gc = GameController::instance;
    LevelsController* levels = gc ? gc->m_levelController.get() : nullptr;
    if (!levels) return;
    if (!levels->m_level.isLastTask()) {
        LevelsUIManager* ui = LevelsUIManager::instance;
        // The blink panel's flash ends the task; a scene without the HUD ends it at once.
        if (ui)
            ui->EnableBlinkPanel();
        else
            levels->ChangeTask();
        return;
    }
    // The wait time is cleared before ChangeTask(), so the new value is already in place when the
    // last task ends.
    levels->levelCompleteWaitTime = 0.0f;
    levels->ChangeTask();
}

void ParkingController::OnTriggerStay(engine::Collider& other) {
    if (parked_ || !other.gameObject().CompareTag("Van")) return;
    auto* vehicle = other.gameObject().GetComponent<kits::VehicleController>();
    engine::Rigidbody* body = vehicle ? vehicle->rigidbody() : nullptr;
    if (!body) return;
    const engine::Transform& van = other.gameObject().transform();
    if (!Accepts(van.position(), van.eulerAngles().y, body->velocity().SqrMagnitude())) return;
    // Once per spot: the spot goes at the end of the frame.
    parked_ = true;
    if (LevelsUIManager* ui = LevelsUIManager::instance) {
        // Showing the bar and enabling its component are separate switches; the filling starts
        // from the component's OnEnable.
        ui->ShowParkingBar(true);
        if (engine::GameObject* bar = ui->ParkingBar)
            if (auto* filling = bar->GetComponent<ParkingBarLoaded>()) filling->SetEnabled(true);
    }
    engine::Destroy(&gameObject());
}

} // namespace game
