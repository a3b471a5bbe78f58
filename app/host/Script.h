#pragma once

#include "engine/core/Value.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class GameObject;
} // namespace engine

namespace app {

// A script of timed inputs: each step waits for something, then does one thing, the way a player
// would press a button or hold a stick. Playthroughs and acceptance checks are written as scripts.
class Script {
public:
    struct Wait {
        enum class Kind { None, Frame, Time, After, Active, Inactive, Scene } kind = Kind::None;
        double number = 0;
        std::string path;
    };
    struct Step {
        Wait wait;
        enum class Action { None, Call, Axis, Button, Quit } action = Action::None;
        std::string object, component, operation, name;
        engine::Value arg;
        float axis = 0;
        bool down = false;
        std::string text; // for messages
    };

    // Parses the script; on a malformed file returns nullopt with a message naming the step.
    static std::optional<Script> Load(const std::string& file, std::string& error);
    static std::optional<Script> Parse(const nlohmann::json& doc, const std::string& file,
                                       std::string& error);

    // Runs every step whose wait is over, before a frame. Returns false once the script has failed.
    bool Advance(engine::Engine& engine);
    bool finished() const { return next_ >= steps_.size(); }
    bool failed() const { return !failure_.empty(); }
    bool quitRequested() const { return quit_; }
    const std::string& failure() const { return failure_; }
    double timeout() const { return timeout_; }

    // Any object with this path, active or not (a script waits for objects that are switched off).
    static engine::GameObject* FindByPath(engine::Engine& engine, const std::string& path);

private:
    bool Ready(const Step& step, engine::Engine& engine) const;
    bool Perform(const Step& step, engine::Engine& engine);

    std::vector<Step> steps_;
    size_t next_ = 0;
    double timeout_ = 600;
    double lastStepTime_ = 0;
    bool quit_ = false;
    std::string failure_;
    std::string file_;
};

} // namespace app
