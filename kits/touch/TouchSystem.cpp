/*
 * Runs the touch kit's share of a frame: the input system calls Feed, and a draw layer calls Draw.
 * Feed lets the UI deliver waiting pointers, ticks the registered controls, feeds the key, mouse
 * and gamepad bindings, and then lets the enabled controls feed their own values. The bindings
 * come from a control set that is merged again only after it was marked dirty. Controls and sets
 * are held as plain pointers, so each must unregister before it is destroyed.
 */
#include "kits/touch/TouchSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "kits/touch/TouchControl.h"
#include "kits/touch/TouchControls.h"

#include <algorithm>
#include <cmath>

namespace kits::touch {

using engine::InputDevices;
using engine::KeyCode;
using engine::Vector2;

TouchSystem::TouchSystem() {
    // The input system outlives no engine frame that could call us after we are gone: systems end
    // together with the engine, after the last frame.
    engine::InputSystem::Get().AddFeeder([this] { Feed(); });
    drawLayer_ = engine::Draw2D::AddLayer(1000, [this] { Draw(); });
}

// The layer's callback holds this object, so the layer has to go with it.
TouchSystem::~TouchSystem() { engine::Draw2D::RemoveLayer(drawLayer_); }

TouchSystem& TouchSystem::Get() {
    engine::Engine& e = engine::Engine::Current();
    if (TouchSystem* s = e.GetSystem<TouchSystem>()) return *s;
    return e.AddSystem<TouchSystem>();
}

// Unlike Get, this adds no system; it gives null when there is no engine or the system was not
// added yet.
TouchSystem* TouchSystem::Find() {
    return engine::Engine::HasCurrent() ? engine::Engine::Current().GetSystem<TouchSystem>() : nullptr;
}

void TouchSystem::Register(TouchControl* control) {
    // A second registration is ignored, so a control is not ticked or fed twice in a frame.
    if (std::find(controls_.begin(), controls_.end(), control) == controls_.end())
        controls_.push_back(control);
}

void TouchSystem::Unregister(TouchControl* control) {
    // The slot is emptied, not erased: a control may unregister inside its own Tick or Feed, and
    // erasing there would shift the next control into its place and skip it. Feed compacts the
    // list when its passes are done.
    for (auto& c : controls_)
        if (c == control) c = nullptr;
    if (!iterating_) Compact();
}

void TouchSystem::Register(TouchControls* controls) {
    if (std::find(sets_.begin(), sets_.end(), controls) == sets_.end()) sets_.push_back(controls);
    setDirty_ = true;
}

void TouchSystem::Unregister(TouchControls* controls) {
    std::erase(sets_, controls);
    setDirty_ = true;
}

void TouchSystem::Compact() { std::erase(controls_, nullptr); }

const ControlSet& TouchSystem::controlSet() {
    // The bound lists are rebuilt together with the merged set, so the two agree. The returned
    // reference is to the member, whose content changes at the next rebuild.
    if (setDirty_) {
        set_ = {};
        for (const TouchControls* s : sets_)
            set_.Merge(s->Set());
        // The standard set depends on the number of registered components: one registered with an
        // empty set still keeps it out.
        if (sets_.empty()) set_ = ControlSet::Standard();
        boundButtons_.clear();
        boundAxes_.clear();
        for (const auto& b : set_.buttons)
            boundButtons_.push_back(Bind(b));
        for (const auto& a : set_.axes)
            boundAxes_.push_back(Bind(a));
        setDirty_ = false;
    }
    return set_;
}

bool TouchSystem::HasAxis(std::string_view name) {
    if (controlSet().FindAxis(name)) return true;
    // Slots can be null while Feed is running, hence the test.
    for (const TouchControl* c : controls_)
        if (c && c->ProvidesAxis(name)) return true;
    return false;
}

bool TouchSystem::HasButton(std::string_view name) {
    if (controlSet().FindButton(name)) return true;
    for (const TouchControl* c : controls_)
        if (c && c->ProvidesButton(name)) return true;
    return false;
}

bool TouchSystem::CheckAxis(std::string_view name) {
    if (HasAxis(name)) return true;
    // The insertion succeeds only the first time, which limits the log to one line per name. The
    // prefix keeps an axis and a button of the same name apart.
    if (reported_.emplace("axis " + std::string(name)).second)
        engine::Log::Error("touch controls: no axis named '", name, "' in the control set");
    return false;
}

bool TouchSystem::CheckButton(std::string_view name) {
    if (HasButton(name)) return true;
    if (reported_.emplace("button " + std::string(name)).second)
        engine::Log::Error("touch controls: no button named '", name, "' in the control set");
    return false;
}

void TouchSystem::Feed() {
    float dt = engine::Time::UnscaledDeltaTime();
    // Pointers queued for this frame reach the controls before their values are read.
    if (engine::UISystem* ui = engine::UISystem::Find()) ui->DispatchPending();
    Vector2 mouse = InputDevices::MousePosition();
    // Besides a captured mouse, a press or release over the UI counts. Merely hovering over an
    // element does not, so mouse look goes on there.
    mouseOnUI_ = engine::UI::IsPointerCaptured(engine::MousePointerId) ||
                 ((InputDevices::GetMouseButtonDown(0) || InputDevices::GetMouseButtonUp(0)) &&
                  engine::UI::IsPointerOverUI(mouse));

    // While this is set, Unregister leaves the list's length alone. The loops go by index because
    // a control registered during a pass may make the vector reallocate.
    iterating_ = true;
    for (size_t i = 0; i < controls_.size(); ++i)
        if (TouchControl* c = controls_[i]) c->Tick(dt);
    FeedBindings(dt);
    // A separate pass, so all controls have settled before the first one feeds.
    for (size_t i = 0; i < controls_.size(); ++i)
        if (TouchControl* c = controls_[i]; c && c->IsActiveAndEnabled()) c->Feed();
    iterating_ = false;
    Compact();
}

namespace {

float SourceValue(AxisSource s, bool mouseOnUI) {
    using engine::GamepadAxis;
    using engine::GamepadButton;
    // Opposite pad buttons held together cancel out to 0.
    auto pad = [](GamepadButton b) { return InputDevices::GetGamepadButton(b) ? 1.0f : 0.0f; };
    switch (s) {
    case AxisSource::None:
        return 0.0f;
    case AxisSource::MouseX:
        return mouseOnUI ? 0.0f : InputDevices::MouseDelta().x;
    case AxisSource::MouseY:
        // Screen y grows downward, so the sign is turned to make a move up positive.
        return mouseOnUI ? 0.0f : -InputDevices::MouseDelta().y;
    case AxisSource::MouseWheel:
        return InputDevices::MouseScrollDelta().y;
    case AxisSource::LeftX:
        return InputDevices::GetGamepadAxis(GamepadAxis::LeftX);
    case AxisSource::LeftY:
        return InputDevices::GetGamepadAxis(GamepadAxis::LeftY);
    case AxisSource::RightX:
        return InputDevices::GetGamepadAxis(GamepadAxis::RightX);
    case AxisSource::RightY:
        return InputDevices::GetGamepadAxis(GamepadAxis::RightY);
    case AxisSource::LeftTrigger:
        return InputDevices::GetGamepadAxis(GamepadAxis::LeftTrigger);
    case AxisSource::RightTrigger:
        return InputDevices::GetGamepadAxis(GamepadAxis::RightTrigger);
    case AxisSource::DpadX:
        return pad(GamepadButton::DpadRight) - pad(GamepadButton::DpadLeft);
    case AxisSource::DpadY:
        return pad(GamepadButton::DpadUp) - pad(GamepadButton::DpadDown);
    case AxisSource::AccelerationX:
        return InputDevices::Acceleration().x;
    }
    return 0.0f;
}

// Compares magnitudes but keeps the sign: 0.3 and -0.8 give -0.8. A tie gives the first argument.
float Larger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

} // namespace

void TouchSystem::FeedBindings(float dt) {
    // Called for its side effect: it brings the bound lists up to date before they are read.
    controlSet();
    auto keyHeld = [this](KeyCode k) {
        // The mouse held on the UI (a control, a HUD button) is not also a click.
        if (k == KeyCode::Mouse0 && mouseOnUI_) return false;
        return InputDevices::GetKey(k);
    };
    auto keyTapped = [this](KeyCode k) {
        if (k == KeyCode::Mouse0 && mouseOnUI_) return false;
        // Pressed and released within one frame: the key is no longer held, so looking at the held
        // state alone would lose the press.
        return InputDevices::GetKeyDown(k) && InputDevices::GetKeyUp(k) && !InputDevices::GetKey(k);
    };

    for (const BoundButton& b : boundButtons_) {
        bool held = false, tapped = false;
        for (KeyCode k : b.keys) {
            held = held || keyHeld(k);
            tapped = tapped || keyTapped(k);
        }
        for (engine::GamepadButton g : b.gamepad) {
            held = held || InputDevices::GetGamepadButton(g);
            tapped = tapped || (InputDevices::GetGamepadButtonDown(g) && InputDevices::GetGamepadButtonUp(g));
        }
        // A tap is dropped when another key or gamepad button bound to the same name is held.
        engine::Input::FeedButton(b.name, held, tapped && !held);
    }

    for (const BoundAxis& a : boundAxes_) {
        const AxisBinding& cfg = a.binding;
        float keys = 0.0f;
        bool any = false;
        // Several keys of one direction count once, and a key of each direction together give 0.
        for (KeyCode k : a.positive)
            if (keyHeld(k)) {
                keys += 1.0f;
                any = true;
                break;
            }
        for (KeyCode k : a.negative)
            if (keyHeld(k)) {
                keys -= 1.0f;
                any = true;
                break;
            }
        float smoothed = keys;
        if (!a.positive.empty() || !a.negative.empty()) {
            // Kept by axis name, not in the bound axis, so a rebuilt control set does not reset a
            // value in motion.
            float& v = smoothing_[cfg.name].value;
            if (cfg.sensitivity <= 0.0f) {
                v = keys;
            } else if (any && keys != 0.0f) {
                // Snapping drops a value of the other sign first, so a reversal starts from 0 at
                // once.
                if (cfg.snap && v != 0.0f && (v > 0.0f) != (keys > 0.0f)) v = 0.0f;
                // With a sensitivity of 3 and a frame of 0.1 s the step is 0.3: 0.3, 0.6, 0.9,
                // then 1.
                v = engine::Mathf::MoveTowards(v, keys, cfg.sensitivity * dt);
            } else {
                // Opposite keys held together also end here, as their sum is 0.
                v = cfg.gravity <= 0.0f ? 0.0f : engine::Mathf::MoveTowards(v, 0.0f, cfg.gravity * dt);
            }
            smoothed = v;
        }
        float source = SourceValue(a.source, mouseOnUI_);
        // The dead zone is tested before scaling: with a zone of 0.2 and a scale of 2, 0.15 gives
        // 0 and 0.3 gives 0.6.
        if (std::fabs(source) < cfg.deadZone) source = 0.0f;
        source *= cfg.scale;
        // Feeds the smoothed value and the raw one; the device source is unsmoothed in both.
        engine::Input::FeedAxis(cfg.name, Larger(smoothed, source), Larger(keys, source));
    }
}

void TouchSystem::Draw() const {
    std::vector<const TouchControl*> visible;
    for (const TouchControl* c : controls_)
        if (c && c->visible && c->IsActiveAndEnabled()) visible.push_back(c);
    for (const TouchControl* c : visible) {
        // The marks are drawn after the UI: a pop-up over the control must hide them too.
        engine::GameObject* top = engine::UI::ElementAt(c->ScreenRect().center());
        // An element in the control's own branch, above or below it, does not hide the marks. Only
        // the centre is tested, so a pop-up over just an edge leaves them drawn.
        if (top && !top->transform().IsChildOf(c->transform()) && !c->transform().IsChildOf(top->transform()))
            continue;
        c->Draw();
    }
}

} // namespace kits::touch
