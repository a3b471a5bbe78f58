#pragma once

#include "FootPilot.h"
#include "HumanDriver.h"
#include "ShooterPilot.h"
#include "engine/core/Math.h"

#include <functional>
#include <map>
#include <string>

namespace engine {
class GameObject;
}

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

// Plays any story level the way a player does, with the bot that suits what the current task asks
// (see Kind): the keyboard driver that steers by the HUD on a driving task, the walker that heads
// for the task's marker on a player-move task and the shooter on a shooting task, each with its
// reaction delay and through the player's own controls. A fly-through or a parachute glide is
// watched with the hands off unless a bot is given for it. On a change of kind the bot that played
// lets go of everything. Call Play once before every frame with the game time.
class StoryBot {
public:
    // What the current task asks of the player, in the order Kind tells them apart.
    enum class Doing {
        Nothing,  // no task running, or one no kind below fits
        Watching, // a camera fly-through: it ends by itself
        Gliding,  // a parachute glide: it ends by itself
        Rocket,   // a rocket task: the launcher against its target
        Convoy,   // the shooter riding the armoured van, whatever the task object is
        Driving,
        Walking,
        Shooting,
    };

    // One bot for one kind: a step before every frame and letting go of every control.
    struct TaskBot {
        std::function<void(double now)> play;
        std::function<void()> release;
    };

    StoryBot();
    StoryBot(const StoryBot&) = delete;
    StoryBot& operator=(const StoryBot&) = delete;

    // The bot for a kind, in place of the one it had (none: hands off).
    void Use(Doing kind, TaskBot bot);

    void Play(double now);
    void Release();

    // What `task` asks of the player while the player controller has `riding` (the shooter on the
    // armoured van) in hand.
    static Doing Kind(const engine::GameObject* task, bool riding);
    // What the current task of the running level asks.
    static Doing Current();

    // What the current task asks of the player, for messages.
    std::string doing() const;
    static std::string Name(Doing d);

    HumanDriver driver;
    FootPilot walker;
    ShooterPilot shooter;

private:
    void LetGo(Doing d);

    std::map<Doing, TaskBot> bots_;
    Doing doing_ = Doing::Nothing;
    // The robbers-attack pop-up's FIGHT, tapped whenever it comes up: nothing else starts the battle.
    ScreenTap fight_{"LevelsUI/AttackPopUp/Fight", 0.6};
};

} // namespace playthrough
