#pragma once

#include <cstdint>

namespace engine {

// The clock of the current engine. Scaled time stops while the time scale is 0; real time never does.
// Inside a physics step the delta is the step length.
class Time {
public:
    static float Now();          // scaled seconds since start
    static float UnscaledTime(); // real seconds since start
    static double RealtimeSinceStartup();
    static float TimeSinceLevelLoad(); // scaled seconds since the current scene loaded
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float SmoothDeltaTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float FixedTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static float MaximumDeltaTime();
    static uint64_t FrameCount();
    static bool InFixedStep();
};

} // namespace engine
