#pragma once

#include "FootPilot.h"
#include "HumanDriver.h"
#include "ShooterPilot.h"
#include "engine/core/Math.h"

#include <string>

namespace playthrough {

// A player's finger on one on-screen button: once the button has been on the screen for the
// reaction delay (real time: a pop-up may have paused the game), it goes down on the button's centre
// and comes up the next frame. Call Look once before every frame; it reports whether the tap was
// completed this frame.
class ScreenTap {
public:
    explicit ScreenTap(std::string path, double delay = 0.4, int finger = 31)
        : path_(std::move(path)), delay_(delay), finger_(finger) {}
    bool Look();
    bool shown() const { return shownAt_ >= 0; }

private:
    std::string path_;
    double delay_;
    int finger_;
    double shownAt_ = -1;
    bool down_ = false;
    engine::Vector2 at_;
};

// Plays any story level the way a player does, with the bot that suits the current task: the
// keyboard driver that steers by the HUD on a driving task, the walker that heads for the task's
// marker on a player-move task and the shooter on a shooting task, each with its reaction delay and
// through the player's own controls. On a change of task the one that played lets go of everything.
// Call Play once before every frame with the game time.
class StoryBot {
public:
    void Play(double now);
    void Release();

    // What the current task asks of the player, for messages.
    std::string doing() const { return Name(doing_); }

    HumanDriver driver;
    FootPilot walker;
    ShooterPilot shooter;

private:
    enum class Doing { Nothing, Driving, Walking, Shooting };
    static std::string Name(Doing d);
    Doing Current() const;
    void LetGo(Doing d);

    Doing doing_ = Doing::Nothing;
};

} // namespace playthrough
