#pragma once

#include "engine/core/Component.h"

#include <string>

namespace engine {
class Text;
}
namespace kits {
class VehicleViewConfig;
}

namespace game {

class JeepController;

// The hostages of a rescue, the children of this object: each a figure that can be hurt (an
// `NpcHealth`) and that runs off when freed (a `GetUpAndRunNPC`, switched off until then). The
// first hostage to die fails the level with the game-over screen and says why.
class HostageGroup : public engine::Behaviour {
    CONVOY_COMPONENT(HostageGroup, engine::Behaviour)
public:
    engine::Ref<engine::Text> failMessage; // the game-over screen's message line
    std::string failText = "A HOSTAGE WAS KILLED";

    // Sets every hostage running along its path.
    void StartRescue();
    // Every hostage has run its path (a dead one never has).
    bool AllAboard() const;
    bool failed() const { return failed_; }

    void Update() override;

    static void Reflect(engine::TypeBuilder<HostageGroup>& t);

private:
    void Fail();
    bool failed_ = false;
};

// On the task that ends a rescue: the freed hostages run to the jeep, climb in, and the jeep drives
// off along the waypoints below `jeepPath`; the blink panel then ends the task. While the vehicle
// camera is the task's (a camera player), it watches the run from `m_watchView` and the drive from
// the jeep's sliding front view. Neither wait is for ever: hostages that cannot reach the jeep are
// left after `boardingTimeout`, a jeep that cannot reach a waypoint goes on to the next after its
// share of `driveTimeout`.
class HostageRescueTask : public engine::Behaviour {
    CONVOY_COMPONENT(HostageRescueTask, engine::Behaviour)
public:
    engine::Ref<HostageGroup> m_hostages;
    engine::Ref<JeepController> m_jeep;
    engine::Ref<engine::Transform> jeepPath;
    engine::Ref<kits::VehicleViewConfig> m_watchView;
    float jeepSpeed = 9.0f;    // metres per second
    float jeepTurnRate = 3.0f; // slerp fraction per second toward the next waypoint
    float boardingTimeout = 30.0f;
    float driveTimeout = 30.0f;

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<HostageRescueTask>& t);

private:
    engine::Sequence Rescue();
    // Puts the vehicle camera on `view` when it is the camera in use.
    static void Watch(kits::VehicleViewConfig* view);
};

} // namespace game
