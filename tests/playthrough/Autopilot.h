#pragma once

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace playthrough {

// The roads of the town as its layout file gives them: centre lines and widths.
struct RoadMap {
    struct Road {
        std::string name;
        engine::Vector2 from, to; // x, z
        float width = 12;
    };
    std::vector<Road> roads;

    static RoadMap Load(const std::string& layoutFile);
    // Whether the point (x, z) lies on a road surface.
    bool OnRoad(engine::Vector2 p) const;
};

// Drives the player's vehicle through the current driving task the way a player would: it looks at
// the task's checkpoints and its destination or parking spot, plans a path along the roads (straight
// runs with a corner where the next target lies on a crossing road) and works only the controls a
// player has: the throttle pedal, the brake pedal, and the steering and braking axes the keyboard
// feeds. Call Drive once before every frame.
class Autopilot {
public:
    explicit Autopilot(RoadMap roads) : roads_(std::move(roads)) {}

    void Drive();
    // Lets go of every control.
    void Release();

    // A corner the planner wanted that lies off the roads (the level's route needs a fix).
    const std::vector<std::string>& problems() const { return problems_; }

    float cruiseSpeed = 13.0f; // m/s on straights
    float cornerSpeed = 6.5f;  // m/s through a right-angle turn
    float deceleration = 3.0f; // m/s² it plans its braking with

private:
    struct Target {
        engine::Vector3 position;
        bool park = false; // stop on it rather than drive through it
        engine::GameObject* object = nullptr;
    };
    bool FindTarget(Target& target) const;
    void Plan(const Target& target, engine::Vector3 from, float heading);
    void Steer(engine::Vector3 position, float heading, float speed);
    void Pedals(float speed, float wanted);
    // Turns the on-screen wheel toward `steer` (-1..1) with a finger dragged round its rim.
    void TurnWheel(float steer);
    // Holds or lifts a finger on an on-screen control.
    void Hold(int finger, engine::GameObject* control, bool down, bool& held);

    RoadMap roads_;
    engine::GameObject* vehicle_ = nullptr;
    engine::GameObject* target_ = nullptr;
    // The run from the last target passed: its start, its corner if any, the target.
    std::vector<engine::Vector3> path_;
    bool parking_ = false;
    bool racing_ = false;
    bool braking_ = false;
    bool steering_ = false;       // a finger is on the wheel
    float fingerAngle_ = -90.0f;  // where it is round the rim, degrees clockwise on the screen
    engine::Vector2 fingerAt_;
    std::vector<std::string> problems_;
};

} // namespace playthrough
