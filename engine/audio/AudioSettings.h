#pragma once

namespace engine {

// The audio clock and output state of the current engine.
class AudioSettings {
public:
    // Seconds of audio mixed so far: independent of the time scale and game pause, and standing
    // still while audio is suspended. Schedule with AudioSource::PlayScheduled against it.
    static double DspTime();
    // Suspends the output (app in the background, audio focus lost): no mixing, the clock stops.
    static void Suspend(bool suspend);
    static bool IsSuspended();
    static int OutputSampleRate();
};

} // namespace engine
