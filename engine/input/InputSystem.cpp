#include "engine/input/InputSystem.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>

namespace engine {

InputSystem::InputSystem()
    : devices_(std::make_unique<detail::DeviceState>()), named_(std::make_unique<detail::NamedState>()) {}

InputSystem::~InputSystem() {
    // Devices were opened for this engine's run; the next engine opens its own.
    if (devices_->started) {
        for (auto& [id, pad] : devices_->gamepads)
            if (pad.handle) SDL_GameControllerClose(pad.handle);
        if (devices_->accelerometer) SDL_SensorClose(devices_->accelerometer);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
    }
}

InputSystem& InputSystem::Get() {
    Engine& e = Engine::Current();
    if (InputSystem* s = e.GetSystem<InputSystem>()) return *s;
    return e.AddSystem<InputSystem>();
}

InputSystem* InputSystem::Find() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<InputSystem>() : nullptr;
}

int InputSystem::AddFeeder(std::function<void()> feed) {
    int id = nextFeeder_++;
    feeders_.emplace_back(id, std::move(feed));
    return id;
}

void InputSystem::RemoveFeeder(int id) {
    for (auto& f : feeders_)
        if (f.first == id) f.second = nullptr; // may be called from inside a feeder
}

void InputSystem::PollInput() {
    BeginDeviceFrame(Time::UnscaledDeltaTime());

    for (auto& [name, a] : named_->axes)
        a.fed = a.fedRaw = 0.0f;
    for (auto& [name, b] : named_->buttons)
        b.fed = b.fedTapped = false;
    for (size_t i = 0; i < feeders_.size(); ++i)
        if (feeders_[i].second) {
            auto feed = feeders_[i].second; // a feeder may add or remove feeders
            feed();
        }
    std::erase_if(feeders_, [](const auto& f) { return !f.second; });

    Input::BeginFrame();
}

void InputSystem::BeginDeviceFrame(float dt) {
    detail::DeviceState& d = *devices_;
    d.anyKeyDown = false;
    for (auto& k : d.keys) {
        k.Latch();
        d.anyKeyDown = d.anyKeyDown || k.down;
    }

    d.mouseDelta = d.pendingMouseDelta;
    d.mouseScroll = d.pendingScroll;
    d.pendingMouseDelta = d.pendingScroll = {};

    // Fingers that lifted showed as ended last frame; now they go.
    std::erase_if(d.touches, [](const detail::TouchRecord& t) { return t.reportedEnd; });
    d.frameTouches.clear();
    for (auto& t : d.touches) {
        Touch& touch = t.touch;
        touch.deltaPosition = t.accumulatedDelta;
        t.accumulatedDelta = {};
        if (t.began) {
            // A finger that lifted within the frame it came down in still shows as began first.
            touch.phase = TouchPhase::Began;
            t.began = false;
        } else if (t.ended || t.canceled) {
            touch.phase = t.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
            t.reportedEnd = true;
        } else {
            touch.phase = t.moved ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        t.moved = false;
        d.frameTouches.push_back(touch);
    }
    d.framePointers = std::move(d.pendingPointers);
    d.pendingPointers.clear();

    for (auto& b : d.gamepadButtons)
        b.Latch();

    // The arrow keys stand in for tilting when there is no accelerometer.
    if (!d.accelerometerReading) {
        float target = 0.0f;
        if (d.keys[static_cast<size_t>(KeyCode::RightArrow)].held) target += 1.0f;
        if (d.keys[static_cast<size_t>(KeyCode::LeftArrow)].held) target -= 1.0f;
        d.keyTilt = Mathf::MoveTowards(d.keyTilt, target, InputDevices::KeyTiltRate * dt);
        d.acceleration = {d.keyTilt, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - d.keyTilt * d.keyTilt))};
    }
}

} // namespace engine
