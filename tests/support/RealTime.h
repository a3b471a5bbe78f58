#pragma once

#include <chrono>
#include <thread>

namespace test {

// Runs `frame` with a millisecond of real time after each, until `done` holds or `frames` have run:
// for work that finishes on another thread (web requests, a test server).
template <class Frame, class Done>
void RunInRealTime(Frame frame, Done done, int frames = 2000) {
    for (int i = 0; i < frames && !done(); ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace test
