/*
 * Turns the current task's next target into finger presses and drags on the on-screen controls.
 * Each call of Drive finds the vehicle and the target, plans a new path only when either has
 * changed, steers towards a point further along that path, then works out a speed and hands it to
 * the pedals. The path, the current target and which fingers are down last from call to call, so
 * pointer events go out only when something changes. Release lifts the fingers when there is
 * nothing to drive.
 */
#include "Autopilot.h"

#include "engine/core/GameObject.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "engine/physics/SphereCollider.h"
#include "game/missions/GameController.h"
#include "game/missions/LevelsController.h"
#include "game/missions/ParkingController.h"
#include "game/world/MyVehicleController.h"
#include "game/world/PlayerController.h"
#include "kits/touch/SteeringWheel.h"
#include "kits/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

using engine::Vector2;
using engine::Vector3;

namespace playthrough {

namespace {

// Metres between the axles, as the steering formula in Steer assumes them.
constexpr float kWheelbase = 3.5f;

// Projects p onto the segment and clamps to its ends. From (0,0) to (10,0), the point (5,3) is 3
// away and (14,3) is 5 away, measured from the end. A segment of no length counts as the point a.
float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 ab = b - a;
    float len2 = Vector2::Dot(ab, ab);
    float t = len2 > 0 ? std::clamp(Vector2::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).Magnitude();
}

// Drops the height, so slopes do not add to distances along the path.
Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }

// Looked up afresh on each use and may be null; callers check.
game::MyVehicleController* Controls() { return game::MyVehicleController::instance; }

// The fingers: one on the wheel, one on each pedal.
constexpr int WheelFinger = 11, GasFinger = 12, BrakeFinger = 13;

// Without a RectTransform the result is the screen origin.
engine::Vector2 CentreOf(const engine::GameObject& o) {
    auto* r = o.GetComponent<engine::RectTransform>();
    return r ? r->ScreenRect().center() : engine::Vector2{};
}

} // namespace

// A file that is absent or does not parse gives an empty map instead of an exception. Every road
// must have `from` and `to` as pairs of numbers; name and width may be left out.
RoadMap RoadMap::Load(const std::string& layoutFile) {
    RoadMap map;
    std::ifstream in(layoutFile);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object() || !j.contains("roads")) return map;
    for (const auto& r : j["roads"])
        map.roads.push_back({r.value("name", ""),
                             {r["from"][0].get<float>(), r["from"][1].get<float>()},
                             {r["to"][0].get<float>(), r["to"][1].get<float>()},
                             r.value("width", 12.0f)});
    return map;
}

// The edge counts as road: with a width of 12, a point 6 m from the centre line is on it. Roads
// end in a half circle, since distance is taken to the segment's end. An empty map has no road
// anywhere.
bool RoadMap::OnRoad(Vector2 p) const {
    for (const Road& r : roads)
        if (DistanceToSegment(p, r.from, r.to) <= r.width / 2) return true;
    return false;
}

// Returns false while the game, the level or the task is absent. Relies on vehicle_ being up to
// date, because the vehicle's tag decides whether the goal is a parking spot.
bool Autopilot::FindTarget(Target& target) const {
    game::GameController* gc = game::GameController::instance;
    game::LevelsController* levels = gc ? gc->m_levelController.get() : nullptr;
    engine::GameObject* task = levels ? levels->getCurrentTask() : nullptr;
    if (!task) return false;
    // The next checkpoint is the first of the route that still counts; then the goal shows.
    if (engine::Transform* route = task->transform().Find("Checkpoints"))
        for (engine::Transform* cp : route->children()) {
            auto* sphere = cp->GetComponent<engine::SphereCollider>();
            // A checkpoint counts only while its object is active and its sphere is enabled.
            if (cp->gameObject().activeSelf() && sphere && sphere->enabled()) {
                target = {cp->position(), false, &cp->gameObject()};
                return true;
            }
        }
    for (engine::Transform* child : task->transform().children())
        if (child->gameObject().activeInHierarchy() && child->GetComponent<game::ParkingController>()) {
            // Only a van has to stop on the goal; other vehicles drive through it.
            target = {child->position(), vehicle_ && vehicle_->CompareTag("Van"), &child->gameObject()};
            return true;
        }
    return false;
}

// Lays a path of start, corner if needed, and target. It runs once per target, so the corner stays
// fixed while the car moves.
void Autopilot::Plan(const Target& target, Vector3 from, float heading) {
    path_.clear();
    path_.push_back(Flat(from));
    const Vector3 to = Flat(target.position);
    // Keep to the road being driven and turn where it crosses the target's road.
    const bool alongX = std::fabs(std::sin(heading * engine::Mathf::Deg2Rad)) > 0.7f;
    // Heading 90 means driving along x: from (0, 0) to a target at (40, 30) the corner is (40, 0).
    // Heading 0 would give (0, 30).
    Vector3 corner = alongX ? Vector3{to.x, 0, from.z} : Vector3{from.x, 0, to.z};
    // A corner within 2 m of either end is left out, as the run is then nearly straight.
    if ((corner - path_[0]).Magnitude() > 2.0f && (corner - to).Magnitude() > 2.0f) {
        // A corner off the roads is only noted; the path still goes through it.
        if (!roads_.OnRoad({corner.x, corner.z}))
            problems_.push_back("the turn at (" + std::to_string(corner.x) + ", " + std::to_string(corner.z) +
                                ") towards " + target.object->Path() + " is off the roads");
        path_.push_back(corner);
    }
    path_.push_back(to);
    // Beyond a target it drives through, the run goes on, so the look-ahead never runs out.
    Vector3 last = path_[path_.size() - 2];
    Vector3 dir = (to - last).Normalized();
    // The 30 m extension exceeds the longest look-ahead of 14 m. It also adds a point, which Drive
    // allows for when it looks for a corner.
    if (!target.park) path_.push_back(to + dir * 30.0f);
    parking_ = target.park;
}

// Must run before the frame, so that the injected events are there when the UI handles its input.
void Autopilot::Drive() {
    game::GameController* gc = game::GameController::instance;
    game::PlayerController* players = gc ? gc->m_playerController.get() : nullptr;
    engine::GameObject* player = players ? players->m_player() : nullptr;
    auto* vehicle = player ? player->GetComponent<kits::VehicleController>() : nullptr;
    if (!vehicle || !player->activeInHierarchy() || !Controls()) {
        Release();
        return;
    }
    if (player != vehicle_) {
        vehicle_ = player;
        // Forgetting the target forces a new plan from the new vehicle's position.
        target_ = nullptr;
    }
    const engine::Transform& t = player->transform();
    const float heading = t.eulerAngles().y;
    const float speed = vehicle->speedMs();
    Target target;
    if (!FindTarget(target)) {
        // With nowhere to go, a wanted speed of 0 holds the brake.
        Pedals(speed, 0);
        return;
    }
    if (target.object != target_) {
        target_ = target.object;
        Plan(target, t.position(), heading);
    }
    Steer(t.position(), heading, speed);

    // Slow for the corner ahead and, when parking, come to a stop on the spot.
    const Vector3 pos = Flat(t.position());
    float wanted = cruiseSpeed;
    size_t segment = 0;
    float best = 1e9f;
    for (size_t i = 0; i + 1 < path_.size(); ++i) {
        float d =
            DistanceToSegment({pos.x, pos.z}, {path_[i].x, path_[i].z}, {path_[i + 1].x, path_[i + 1].z});
        // A strict comparison keeps the earlier segment on a tie, so exactly at the corner the car
        // still counts as before it.
        if (d < best) {
            best = d;
            segment = i;
        }
    }
    // With a corner, a parking path has three points and a drive-through path four, because of the
    // extension.
    const bool hasCorner = path_.size() >= (parking_ ? 3u : 4u);
    if (hasCorner && segment == 0) {
        float toCorner = (path_[1] - pos).Magnitude();
        // The speed from which planned braking reaches cornerSpeed 6 m before the corner. At 26 m
        // out: sqrt(6.5² + 2 * 3 * 20), about 12.7 m/s.
        wanted = std::min(
            wanted, std::sqrt(cornerSpeed * cornerSpeed + 2 * deceleration * std::max(0.0f, toCorner - 6)));
    }
    if (parking_) {
        const Vector3 spot = path_.back();
        const Vector3 fwd = Flat(t.forward()).Normalized();
        // How far the spot lies ahead of the nose; negative once the car has passed it.
        const float ahead = Vector3::Dot(spot - pos, fwd);
        float toSpot = (spot - pos).Magnitude();
        // True only before the corner. The straight line to the spot cuts across it, so the way to
        // the corner is added, which keeps the slow final approach from starting early.
        if (segment + 2 < path_.size()) toSpot += (path_[segment + 1] - pos).Magnitude();
        // Brakes at 60 % of the planned rate and aims 0.4 m short: at 10.4 m that allows 6 m/s.
        wanted = std::min(wanted, std::sqrt(2 * deceleration * 0.6f * std::max(0.0f, toSpot - 0.4f)));
        if (toSpot < 6) wanted = std::min(wanted, 2.0f);
        // Stops when level with the spot or past it. The distance limit keeps a spot that merely
        // lies behind the car from stopping it.
        if (ahead < 0.4f && toSpot < 2.5f) wanted = 0;
    }
    Pedals(speed, wanted);
}

// Aims at a point 5 to 14 m further along the path, more at speed, and turns the wheels onto the
// arc that leads there. Needs vehicle_ set and a path of at least two points, which Drive
// provides.
void Autopilot::Steer(Vector3 position, float heading, float speed) {
    const Vector3 pos = Flat(position);
    // Look ahead along the path from the nearest point on it.
    const float lookAhead = std::clamp(4.0f + 0.6f * std::fabs(speed), 5.0f, 14.0f);
    size_t segment = 0;
    float bestT = 0, best = 1e9f;
    for (size_t i = 0; i + 1 < path_.size(); ++i) {
        Vector3 a = path_[i], b = path_[i + 1];
        Vector3 ab = b - a;
        float len2 = Vector3::Dot(ab, ab);
        float u = len2 > 0 ? std::clamp(Vector3::Dot(pos - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        float d = (pos - (a + ab * u)).Magnitude();
        if (d < best) {
            best = d;
            segment = i;
            bestT = u;
        }
    }
    // Stays the aim when the path ends before the look-ahead is used up.
    Vector3 point = path_.back();
    float left = lookAhead;
    Vector3 at = path_[segment] + (path_[segment + 1] - path_[segment]) * bestT;
    // Spends the look-ahead leg by leg: with 10 m to go and a corner 4 m away, the aim lies 6 m
    // into the next leg, so the car starts turning before the corner.
    for (size_t i = segment; i + 1 < path_.size(); ++i) {
        Vector3 next = path_[i + 1];
        float len = (next - at).Magnitude();
        if (len >= left) {
            point = at + (next - at).Normalized() * left;
            break;
        }
        left -= len;
        at = next;
    }
    // Seen from the car, x is to its right and z ahead.
    const Vector3 local =
        engine::Quaternion::Inverse(engine::Quaternion::Euler(0, heading, 0)) * (point - pos);
    // At least 1 m, so that an aim on top of the car does not divide by zero.
    const float distance = std::max(local.Magnitude(), 1.0f);
    const float alpha = std::atan2(local.x, local.z);
    // An aim 7 m away and 30° to the side gives atan(2 * 3.5 * 0.5 / 7), about 26.6°.
    const float wheelAngle = std::atan(2 * kWheelbase * std::sin(alpha) / distance) * engine::Mathf::Rad2Deg;
    auto* vehicle = vehicle_->GetComponent<kits::VehicleController>();
    // The limit depends on speed, so the same angle can need a larger share of the wheel's travel.
    float steer = std::clamp(wheelAngle / vehicle->SteerLimit(speed), -1.0f, 1.0f);
    TurnWheel(steer);
}

// Sends at most one event per call: take hold, move or lift. A full turn therefore builds up over
// several frames.
void Autopilot::TurnWheel(float steer) {
    game::MyVehicleController* controls = Controls();
    kits::touch::SteeringWheel* wheel = controls ? controls->steeringWheelScript.get() : nullptr;
    if (!wheel || !wheel->gameObject().activeInHierarchy()) return;
    auto* rect = wheel->GetComponent<engine::RectTransform>();
    const engine::Vector2 centre = rect ? rect->LocalToScreen(rect->rect().center()) : CentreOf(wheel->gameObject());
    const float radius = rect ? 0.35f * std::min(rect->ScreenRect().width, rect->ScreenRect().height) : 60.0f;
    // Angles run clockwise because screen y points down; -90 is the top of the rim.
    auto rim = [&](float degrees) {
        const float a = degrees * engine::Mathf::Deg2Rad;
        return centre + engine::Vector2(std::cos(a), std::sin(a)) * radius;
    };
    if (steering_ && !wheel->IsPressed()) {
        // The HUD was hidden under the finger (a change of vehicle): lift it and take hold again.
        engine::UI::InjectPointer(engine::PointerEvent::Up(WheelFinger, fingerAt_));
        steering_ = false;
        return;
    }
    if (!steering_) {
        // Take hold at the top of the rim, wherever the wheel stands.
        fingerAngle_ = -90.0f;
        fingerAt_ = rim(fingerAngle_);
        engine::UI::InjectPointer(engine::PointerEvent::Down(WheelFinger, fingerAt_));
        steering_ = true;
        return;
    }
    // Round the rim by what the wheel still has to turn, a little at a time as a hand does.
    const float want = steer * wheel->maximumSteeringAngle;
    const float step = std::clamp(want - wheel->GetAngle(), -40.0f, 40.0f);
    if (std::fabs(step) < 0.5f) return;
    // Moves relative to where the finger is, since it took hold at the top whatever the wheel's
    // angle was.
    fingerAngle_ += step;
    fingerAt_ = rim(fingerAngle_);
    engine::UI::InjectPointer(engine::PointerEvent::Move(WheelFinger, fingerAt_));
}

// Sends an event only when the state changes. A press on a hidden control is skipped and `held`
// stays false, so the next call tries again; a lift goes out even without a control.
void Autopilot::Hold(int finger, engine::GameObject* control, bool down, bool& held) {
    if (down == held) return;
    if (down && (!control || !control->activeInHierarchy())) return;
    const engine::Vector2 at = control ? CentreOf(*control) : engine::Vector2{};
    engine::UI::InjectPointer(down ? engine::PointerEvent::Down(finger, at) : engine::PointerEvent::Up(finger, at));
    held = down;
}

void Autopilot::Pedals(float speed, float wanted) {
    game::MyVehicleController* controls = Controls();
    if (!controls) return;
    // BRAKE to stop on a spot or to shed speed before a corner, GAS below the speed wanted.
    const bool brake = wanted <= 0.0f || speed > wanted + 1.2f;
    // Between 0.3 below and 1.2 above the wanted speed neither pedal is held, which prevents
    // flicker. For 6.5 m/s that means gas below 6.2 and brake above 7.7.
    const bool race = !brake && speed < wanted - 0.3f;
    Hold(GasFinger, controls->RaceUI, race, racing_);
    Hold(BrakeFinger, controls->BrakeUI, brake, braking_);
}

// Works without controls and may be called every frame, as fingers already up send nothing.
void Autopilot::Release() {
    game::MyVehicleController* controls = Controls();
    Hold(GasFinger, controls ? controls->RaceUI.get() : nullptr, false, racing_);
    Hold(BrakeFinger, controls ? controls->BrakeUI.get() : nullptr, false, braking_);
    if (steering_) engine::UI::InjectPointer(engine::PointerEvent::Up(WheelFinger, fingerAt_));
    steering_ = false;
}

} // namespace playthrough
