/*
 * Hands out seeds under one mutex: from the device while no run seed is set, otherwise from a
 * generator that SetRunSeed restarts.
 */
#include "engine/core/RandomSeed.h"

#include <mutex>
#include <random>

namespace engine {

namespace {
struct Seeds {
    std::mutex lock;
    std::optional<uint32_t> run;
    std::mt19937 sequence;
};
Seeds& State() {
    static Seeds s;
    return s;
}
} // namespace

uint32_t NextRandomSeed() {
    Seeds& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.run) return std::random_device{}();
    return static_cast<uint32_t>(s.sequence());
}

void SetRunSeed(std::optional<uint32_t> seed) {
    Seeds& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    s.run = seed;
    // Setting the same seed again restarts the sequence, so the next draw repeats the first.
    if (seed) s.sequence.seed(*seed);
}

std::optional<uint32_t> RunSeed() {
    Seeds& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.run;
}

} // namespace engine
