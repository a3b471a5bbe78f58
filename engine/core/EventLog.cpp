/*
 * Sends a line of text to standard output, when printing is on, and to the registered listeners,
 * which receive it without the prefix. The printing flag, the id counter and the listener list
 * live in one function-local static that the methods share. The id handed out on adding a listener
 * is the key for removing it.
 */
#include "engine/core/EventLog.h"

#include "engine/core/Engine.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct State {
    bool enabled = false;
    int nextId = 1;
    std::vector<std::pair<int, EventLog::Listener>> listeners;
};

State& S() {
    static State s;
    return s;
}

} // namespace

bool EventLog::Enabled() { return S().enabled; }
void EventLog::SetEnabled(bool enabled) { S().enabled = enabled; }

void EventLog::Write(std::string_view line) {
    State& s = S();
    if (!s.enabled && s.listeners.empty()) return;
    char prefix[64] = "";
    if (Engine::HasCurrent()) {
        const auto& c = Engine::Current().clock();
        // Frame 42 at 1.5 seconds since level load gives "    42     1.500  "; with no current
        // engine the prefix stays empty.
        std::snprintf(prefix, sizeof prefix, "%6llu %9.3f  ", static_cast<unsigned long long>(c.frameCount),
                      c.timeSinceLevelLoad);
    }
    if (s.enabled) {
        std::printf("%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
        std::fflush(stdout);
    }
    // Listeners may add or remove listeners; walk a copy.
    auto listeners = s.listeners;
    // A listener removed during this walk still gets this line; one added waits for the next.
    for (auto& [id, l] : listeners)
        l(line);
}

int EventLog::AddListener(Listener listener) {
    int id = S().nextId++;
    S().listeners.emplace_back(id, std::move(listener));
    return id;
}

void EventLog::RemoveListener(int id) {
    auto& l = S().listeners;
    std::erase_if(l, [id](const auto& e) { return e.first == id; });
}

} // namespace engine
