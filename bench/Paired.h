#pragma once

// Ours beside the raw library in one benchmark: each iteration times both in turn on the thread's CPU
// clock (other programs on a shared machine do not count), so load changes hit the pair alike.

#include <benchmark/benchmark.h>
#include <ctime>

namespace bench {

inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Sums the two sides over the iterations and reports them per unit of work (a step, a frame) as the
// counters ours_us, raw_us and ratio; the benchmark's own time is ours.
class Paired {
public:
    template <class Fn>
    void Ours(benchmark::State& state, Fn&& fn) {
        double t = Time(fn);
        ours_ += t;
        state.SetIterationTime(t);
    }
    template <class Fn>
    void Raw(Fn&& fn) {
        raw_ += Time(fn);
    }
    // One piece of work on each side back to back, the order swapped every other turn, so that a
    // burst of load or a cache left warm by the other side falls on both alike. The iteration's
    // time is set by EndIteration.
    template <class A, class B>
    void Turn(A&& ours, B&& raw) {
        if (turn_++ % 2 == 0) {
            iteration_ += Time(ours);
            raw_ += Time(raw);
        } else {
            raw_ += Time(raw);
            iteration_ += Time(ours);
        }
    }
    void EndIteration(benchmark::State& state) {
        ours_ += iteration_;
        state.SetIterationTime(iteration_);
        iteration_ = 0;
    }
    void Report(benchmark::State& state, double unitsPerIteration) {
        double units = double(state.iterations()) * unitsPerIteration;
        if (units <= 0 || raw_ <= 0) return;
        state.counters["ours_us"] = ours_ / units * 1e6;
        state.counters["raw_us"] = raw_ / units * 1e6;
        state.counters["ratio"] = ours_ / raw_;
    }

private:
    template <class Fn>
    static double Time(Fn&& fn) {
        double start = ThreadSeconds();
        fn();
        return ThreadSeconds() - start;
    }
    double ours_ = 0, raw_ = 0, iteration_ = 0;
    unsigned turn_ = 0;
};

} // namespace bench
