#pragma once

#include "engine/core/Math.h"

#include <deque>
#include <map>
#include <vector>

namespace playthrough {

// Drives like a newcomer with a keyboard: W, S, A, D and Space, each either held or not, acting on
// what the screen showed a quarter of a second ago. It knows nothing of the town's layout file: it
// finds its way by the HUD alone, the off-screen pointer (which target is next, a checkpoint or the
// destination) and the minimap (where that target lies from the van, which way the van heads, the
// roads around it, and how fast the ground scrolls by). Call Drive once before every frame.
class HumanDriver {
public:
    void Drive(double now);
    // Lets go of every key.
    void Release();

    double reactionDelay = 0.25; // s between seeing and acting
    float cruiseSpeed = 12.0f;   // m/s on a straight road
    float cornerSpeed = 6.0f;    // m/s through a turn
    float turnBearing = 62.0f;   // degrees off the heading where it turns off toward the target
    float aimBearing = 30.0f;    // closer to the heading than this it drives straight at the target

private:
    // One look at the HUD.
    struct Seen {
        double time = 0;
        bool valid = false;
        engine::Vector2 position; // the map's centre (the van), metres east and north
        engine::Vector2 heading;  // the map's arrow
        engine::Vector2 toTarget; // the pointed target's mark on the map, from the centre, metres
        bool destination = false; // the target is the end of the route, not a gate
        std::vector<engine::Rect> roads; // the road shapes the map draws, metres
    };
    Seen Look(double now) const;
    void Act(const Seen& seen, const Seen* before, double now);
    // Degrees from `heading` to `to`, positive to the right (clockwise on a north-up map).
    static float Bearing(engine::Vector2 heading, engine::Vector2 to);
    // The road the van drives along: its direction nearest the heading, and the centre line's
    // offset, when the map shows the van on one.
    bool RoadAhead(const Seen& seen, engine::Vector2& along, engine::Vector2& centre) const;
    void Key(int key, bool down);

    std::deque<Seen> seen_;
    std::map<int, bool> held_;
    bool turning_ = false;
    float stuckFor_ = 0;
    double reverseUntil_ = -1;
    double lastAct_ = -1;
};

} // namespace playthrough
