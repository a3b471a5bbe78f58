#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

// The system's sound output through SDL: float32 stereo at the mixer's rate. The callback runs on
// SDL's audio thread and asks `render` for each buffer.
class SdlAudioDevice {
public:
    using Render = std::function<void(float* stereo, int frames)>;

    // Null, with the reason in `why`, when SDL has no audio, no device opens, or the driver is SDL's
    // dummy (which would drive the clock from a timer; the silent backend does that repeatably).
    static std::unique_ptr<SdlAudioDevice> Open(Render render, std::string& why);
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void SetPaused(bool paused);
    const std::string& driver() const { return driver_; }

private:
    SdlAudioDevice() = default;
    static void Callback(void* self, unsigned char* stream, int bytes);

    Render render_;
    unsigned device_ = 0;
    std::string driver_;
};

} // namespace engine
