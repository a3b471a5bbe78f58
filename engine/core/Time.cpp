/*
 * Answers time queries by reading the current engine's clock on each call, so no value is cached
 * here. The two setters clamp their input and write to that same clock.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {
namespace {
const Engine::Clock& C() { return Engine::Current().clock(); }
} // namespace

float Time::Now() { return static_cast<float>(C().inFixedStep ? C().fixedTime : C().time); }
float Time::UnscaledTime() { return static_cast<float>(C().unscaledTime); }
// Stays a double: past 16384 seconds a float can only step by about 2 ms.
double Time::RealtimeSinceStartup() { return C().unscaledTime; }
float Time::TimeSinceLevelLoad() { return static_cast<float>(C().timeSinceLevelLoad); }
float Time::DeltaTime() { return C().inFixedStep ? C().fixedDeltaTime : C().deltaTime; }
float Time::UnscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::SmoothDeltaTime() { return C().smoothDeltaTime; }
float Time::FixedDeltaTime() { return C().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
    // A zero or negative step would stall the physics loop.
    Engine::Current().clock().fixedDeltaTime = seconds > 1e-4f ? seconds : 1e-4f;
}
float Time::FixedTime() { return static_cast<float>(C().fixedTime); }
float Time::TimeScale() { return C().timeScale; }
// Negative and NaN scales both fail the comparison and become 0, so scaled time can stop but not
// run backwards.
void Time::SetTimeScale(float scale) { Engine::Current().clock().timeScale = scale > 0.0f ? scale : 0.0f; }
float Time::MaximumDeltaTime() { return C().maximumDeltaTime; }
uint64_t Time::FrameCount() { return C().frameCount; }
bool Time::InFixedStep() { return C().inFixedStep; }

} // namespace engine
