#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The event log: one line per scene load, logged activation change, scripted call and preference
// write. Playthroughs and acceptance checks read it, so its lines are stable.
class EventLog {
public:
    static bool Enabled();
    static void SetEnabled(bool enabled);
    // Each line is prefixed with the frame number and scaled time when written.
    static void Write(std::string_view line);
    // Receives every line whether or not printing is enabled (tests, the script runner).
    using Listener = std::function<void(std::string_view line)>;
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
};

} // namespace engine
