#pragma once

#include <deque>

namespace playthrough {

// Fights the current shooting task the way a player would: of the robbers it can see in front of
// it, it turns the look toward the nearest to the crosshair (with a reaction delay, in drags of the
// look axes) and holds the fire button while the crosshair is on him; the gun reloads by itself when
// the clip runs dry. With nobody in view it turns on the spot to look for them. Call Fight once
// before every frame.
class ShooterPilot {
public:
    void Fight();
    void Release();

    float reactionSeconds = 0.25f;
    float turnShare = 0.3f;  // of the angle to the target turned in one frame's drag
    float maxDrag = 6.0f;
    float onTarget = 1.2f;   // degrees from the crosshair that count as on him

private:
    struct Seen {
        float at, yaw, pitch;
        bool any;
    };
    std::deque<Seen> seen_;
    // The turns it made since, which the late sight does not show yet: a player knows how far the
    // hand has moved the view.
    struct Turn {
        float at, yaw, pitch;
    };
    std::deque<Turn> turns_;
    bool active_ = false;
    bool tap_ = false;
};

} // namespace playthrough
