#include "HumanDriver.h"

#include "engine/core/GameObject.h"
#include "engine/input/InputDevices.h"
#include "engine/render/Draw2D.h"
#include "game/missions/GameController.h"
#include "kits/indicator/OffScreenIndicator.h"
#include "kits/minimap/MiniMap.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using engine::Rect;
using engine::Vector2;

namespace playthrough {

namespace {

// The pointer styles of the HUD: the destination's and the next checkpoint's.
constexpr int DestinationStyle = 0;
constexpr int CheckpointStyle = 3;

// Seconds of motion compared to judge speed and turning.
constexpr double MotionWindow = 0.1;

bool Contains(const Rect& r, Vector2 p) { return p.x >= r.x && p.x <= r.xMax() && p.y >= r.y && p.y <= r.yMax(); }

} // namespace

float HumanDriver::Bearing(Vector2 heading, Vector2 to) {
    const float h = std::atan2(heading.x, heading.y);
    const float t = std::atan2(to.x, to.y);
    float d = (t - h) * engine::Mathf::Rad2Deg;
    while (d > 180) d -= 360;
    while (d <= -180) d += 360;
    return d;
}

HumanDriver::Seen HumanDriver::Look(double now) const {
    Seen s;
    s.time = now;
    game::GameController* gc = game::GameController::instance;
    kits::minimap::MiniMap* map = gc ? gc->miniMap.get() : nullptr;
    kits::indicator::OffScreenIndicator* pointers = gc ? gc->m_OffScreenIndicator.get() : nullptr;
    if (!map || !pointers || !map->gameObject().activeInHierarchy() || !map->followed()) return s;
    // Which target the screen points at: the gate's colour before the destination's.
    const Vector2 screen = engine::Draw2D::ScreenSize();
    engine::Transform* target = nullptr;
    for (const auto& p : pointers->Pointers(Rect(0, 0, screen.x, screen.y), 1.0f))
        if (p.style == CheckpointStyle || (p.style == DestinationStyle && !target)) {
            if (target && p.style != CheckpointStyle) continue;
            target = p.target;
            s.destination = p.style == DestinationStyle;
        }
    if (!target) return s;
    // The map read at one metre a unit: its centre is the van, north up.
    const float r = map->viewRadius;
    const Rect unit(-r, -r, 2 * r, 2 * r);
    const engine::Transform& van = map->followed()->transform();
    s.position = {van.position().x, van.position().z};
    const engine::Vector3 f = van.forward();
    s.heading = Vector2(f.x, f.z).Normalized();
    s.toTarget = map->WorldToMap(target->position(), unit);
    // Out of the map's range the mark waits at its edge: the direction is all there is to see.
    const float out = std::max(std::fabs(s.toTarget.x), std::fabs(s.toTarget.y));
    if (out > r) s.toTarget = s.toTarget * (r / out);
    for (const auto& f : map->footprints())
        if (std::fabs(f.ground.center().x - s.position.x) < r + f.ground.width &&
            std::fabs(f.ground.center().y - s.position.y) < r + f.ground.height)
            s.roads.push_back(f.ground);
    s.valid = true;
    return s;
}

bool HumanDriver::RoadAhead(const Seen& seen, Vector2& along, Vector2& centre) const {
    // The road shape the van is on whose length runs nearest its heading.
    float best = 0.8f;
    bool found = false;
    for (const Rect& r : seen.roads) {
        if (!Contains(r, seen.position)) continue;
        const bool eastWest = r.width > r.height * 1.5f;
        const bool northSouth = r.height > r.width * 1.5f;
        if (!eastWest && !northSouth) continue;
        const Vector2 axis = eastWest ? Vector2(seen.heading.x >= 0 ? 1.0f : -1.0f, 0)
                                      : Vector2(0, seen.heading.y >= 0 ? 1.0f : -1.0f);
        const float fit = Vector2::Dot(axis, seen.heading);
        if (fit > best) {
            best = fit;
            found = true;
            along = axis;
            centre = eastWest ? Vector2(seen.position.x, r.center().y) : Vector2(r.center().x, seen.position.y);
        }
    }
    return found;
}

void HumanDriver::Drive(double now) {
    seen_.push_back(Look(now));
    // What was on screen a reaction ago, and a look a little before it, to see the motion.
    const double at = now - reactionDelay + 1e-6;
    while (seen_.size() > 1 && seen_.front().time < at - MotionWindow - 0.2)
        seen_.pop_front();
    const Seen* acted = nullptr;
    const Seen* before = nullptr;
    for (const Seen& s : seen_)
        if (s.time <= at) acted = &s;
    if (acted)
        for (const Seen& s : seen_)
            if (s.time <= acted->time - MotionWindow + 1e-6) before = &s;
    if (!acted || !acted->valid) {
        Release();
        return;
    }
    Act(*acted, before && before->valid ? before : nullptr, now);
}

void HumanDriver::Act(const Seen& s, const Seen* before, double now) {
    const double since = lastAct_ < 0 ? 0.0 : now - lastAct_;
    lastAct_ = now;
    const float dt = before ? float(s.time - before->time) : 0.0f;
    const float speed = dt > 0 ? (s.position - before->position).Magnitude() / dt : 0.0f;
    float yawRate = dt > 0 ? Bearing(before->heading, s.heading) / dt : 0.0f;
    const float distance = s.toTarget.Magnitude();
    const float bearing = Bearing(s.heading, s.toTarget);

    // Where to steer: at the target when it is ahead, round the corner when it is abeam and the map
    // shows a road that way, else along the road being driven.
    float error = bearing;
    float wanted = cruiseSpeed;
    Vector2 along, centre;
    const bool onRoad = RoadAhead(s, along, centre);
    // How far the target lies off the line of this road: near it, the target is down this road.
    const float offLine = onRoad ? std::fabs(Vector2::Dot(s.position + s.toTarget - centre, {along.y, -along.x}))
                                 : 0.0f;
    const bool downThisRoad = !onRoad || (offLine < 5.0f && Vector2::Dot(s.toTarget, along) > 0);
    if (turning_ && std::fabs(bearing) < aimBearing) turning_ = false;
    if (!turning_ && !onRoad && std::fabs(bearing) >= turnBearing && distance > 6) {
        // In a crossing with the target off to the side: this is the corner.
        turning_ = true;
    } else if (!turning_ && !downThisRoad && std::fabs(bearing) >= turnBearing && distance > 6) {
        // The side road must start here: a road where the van would be after a quarter turn.
        const Vector2 side = bearing > 0 ? Vector2(s.heading.y, -s.heading.x) : Vector2(-s.heading.y, s.heading.x);
        const Vector2 probe = s.position + s.heading * 4.0f + side * 10.0f;
        turning_ = std::any_of(s.roads.begin(), s.roads.end(), [&](const Rect& r) { return Contains(r, probe); });
    }
    if (turning_) {
        wanted = cornerSpeed;
    } else if (!downThisRoad && distance > 6) {
        const Vector2 aim = centre + along * 12.0f;
        error = Bearing(s.heading, aim - s.position);
        if (std::fabs(bearing) > 40) wanted = cornerSpeed;
    }
    if (std::fabs(bearing) > 100) wanted = std::min(wanted, 4.0f);
    // The destination: ease in and stand on it.
    bool stop = false;
    if (s.destination) {
        wanted = std::min(wanted, std::sqrt(2.0f * 2.0f * std::max(0.0f, distance - 1.5f)));
        if (distance < 2.0f) stop = true;
    }

    // Stuck against something: back off a little, wheel the other way.
    if (!stop && speed < 0.3f && held_[SDLK_w]) stuckFor_ += float(since);
    else if (speed > 1.0f) stuckFor_ = 0;
    if (stuckFor_ > 2.0f) {
        reverseUntil_ = now + 1.5;
        stuckFor_ = 0;
    }
    if (now < reverseUntil_) {
        Key(SDLK_w, false);
        Key(SDLK_SPACE, false);
        Key(SDLK_s, true);
        Key(SDLK_a, error > 0);
        Key(SDLK_d, error < 0);
        return;
    }

    if (std::getenv("PLAYTHROUGH_TRACE"))
        std::printf("%.2f seen at (%.1f, %.1f): target %.0f m at %.0f deg, steer error %.1f, speed %.1f of %.1f%s%s\n",
                    now, s.position.x, s.position.y, distance, bearing, error, speed, wanted, turning_ ? ", turning" : "",
                    onRoad ? "" : ", in a crossing");
    // Keys are on or off: a small correction is a tap, a large one a held key. The arrow's turn
    // seen on the map is taken off, as a driver eases off before the heading arrives.
    const float lead = error - yawRate * 0.35f;
    const float full = 8.0f;
    const double cycle = 0.2;
    const float duty = std::clamp((std::fabs(lead) - 1.5f) / full, 0.0f, 1.0f);
    const bool press = duty > 0 && std::fmod(now, cycle) / cycle < duty;
    Key(SDLK_d, press && lead > 0);
    Key(SDLK_a, press && lead < 0);

    Key(SDLK_SPACE, stop);
    Key(SDLK_w, !stop && speed < wanted - 0.5f);
    // S brakes while rolling forward; at a standstill it would reverse.
    Key(SDLK_s, !stop && speed > wanted + 1.5f && speed > 1.0f);
}

void HumanDriver::Key(int key, bool down) {
    bool& held = held_[key];
    if (held == down) return;
    held = down;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    engine::InputDevices::HandleEvent(e);
}

void HumanDriver::Release() {
    for (auto& [key, held] : held_)
        if (held) Key(key, false);
}

} // namespace playthrough
