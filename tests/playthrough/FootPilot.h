#pragma once

#include "engine/core/Math.h"

#include <deque>

namespace engine {
class GameObject;
}

namespace playthrough {

// Walks the on-foot player to the marked spot of the current task the way a player would: it looks
// where the marker is on the screen (or which way its off-screen pointer points), drags the look
// toward it and holds "Forward" while the marker is roughly ahead. It sees with a reaction delay, and
// jumps when it walks into something it cannot pass. Call Walk once before every frame.
class FootPilot {
public:
    void Walk();
    void Release();

    // What a person sees: the marker's bearing from the view's centre, in degrees, right positive.
    static bool Bearing(engine::GameObject& camera, engine::Vector3 target, float& degrees);

    float reactionSeconds = 0.25f;
    // Share of the bearing turned in one frame's drag, and the largest drag.
    float turnShare = 0.25f;
    float maxDrag = 4.0f;

private:
    struct Seen {
        float at, bearing;
    };
    std::deque<Seen> seen_;
    engine::Vector3 lastPosition_;
    float stuckFor_ = 0.0f;
    bool walking_ = false;
};

} // namespace playthrough
