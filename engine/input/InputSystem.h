#pragma once

#include "engine/core/Engine.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

namespace detail {
struct DeviceState;
struct NamedState;
} // namespace detail

// The input area's part of the frame. In the input pass it turns the device events of the past frame
// into this frame's edges, lets feeders (on-screen controls, key bindings) supply named values, then
// turns named presses into edges (Input::BeginFrame). Added to the engine on first use.
class InputSystem : public EngineSystem {
public:
    InputSystem();
    ~InputSystem() override;

    // The current engine's input system, added when missing.
    static InputSystem& Get();
    // Null when there is no engine or it has no input system yet.
    static InputSystem* Find();

    void PollInput() override;

    // A feeder runs once per input pass, after the devices and before named edges, and supplies its
    // values with Input::FeedAxis and Input::FeedButton. Returns an id for RemoveFeeder.
    int AddFeeder(std::function<void()> feed);
    void RemoveFeeder(int id);

    detail::DeviceState& devices() { return *devices_; }
    detail::NamedState& named() { return *named_; }

private:
    void BeginDeviceFrame(float dt);

    std::unique_ptr<detail::DeviceState> devices_;
    std::unique_ptr<detail::NamedState> named_;
    std::vector<std::pair<int, std::function<void()>>> feeders_;
    int nextFeeder_ = 1;
};

} // namespace engine
