/*
 * Registers a component that carries a control set with TouchSystem while it is enabled, and
 * answers input queries by name. The static queries need no component: those that read an axis or
 * button value first ask TouchSystem about the name and only then read engine::Input. Key queries
 * go straight to engine::InputDevices.
 */
#include "kits/touch/TouchControls.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputDevices.h"
#include "engine/serialize/Fields.h"
#include "kits/touch/Bindings.h"
#include "kits/touch/TouchSystem.h"

namespace kits::touch {

CONVOY_REGISTER(TouchControls)

void TouchControls::Reflect(engine::TypeBuilder<TouchControls>& t) {
    t.Field("useStandardSet", &TouchControls::useStandardSet);
    t.Field("axes", &TouchControls::axes);
    t.Field("buttons", &TouchControls::buttons);
}

ControlSet TouchControls::Set() const {
    ControlSet s;
    if (useStandardSet) s = ControlSet::Standard();
    // Merged last, so the component's own entries win over standard ones of the same name. Without
    // the standard set they go into an empty one, where a name listed twice still ends up as one
    // entry.
    s.Merge(ControlSet{axes, buttons});
    return s;
}

void TouchControls::Awake() {
    // Bad names in content are reported here, with the object they are on; they bind to nothing.
    std::string where = "TouchControls on '" + gameObject().Path() + "'";
    // The results are ignored: a bad name is logged but does not stop the component.
    for (const auto& b : buttons)
        CheckButtonBinding(b, where);
    for (const auto& a : axes)
        CheckAxisBinding(a, where);
}

void TouchControls::OnEnable() { TouchSystem::Get().Register(this); }

void TouchControls::OnDisable() {
    if (TouchSystem* s = TouchSystem::Find()) s->Unregister(this);
}

float TouchControls::GetAxis(std::string_view name) {
    return TouchSystem::Get().CheckAxis(name) ? engine::Input::GetAxis(name) : 0.0f;
}

float TouchControls::GetAxisRaw(std::string_view name) {
    return TouchSystem::Get().CheckAxis(name) ? engine::Input::GetAxisRaw(name) : 0.0f;
}

bool TouchControls::GetButton(std::string_view name) {
    // The check has to come first: when it fails, engine::Input is not asked and the button reads
    // as not held.
    return TouchSystem::Get().CheckButton(name) && engine::Input::GetButton(name);
}

bool TouchControls::GetButtonDown(std::string_view name) {
    return TouchSystem::Get().CheckButton(name) && engine::Input::GetButtonDown(name);
}

bool TouchControls::GetButtonUp(std::string_view name) {
    return TouchSystem::Get().CheckButton(name) && engine::Input::GetButtonUp(name);
}

bool TouchControls::HasAxis(std::string_view name) { return TouchSystem::Get().HasAxis(name); }
bool TouchControls::HasButton(std::string_view name) { return TouchSystem::Get().HasButton(name); }

bool TouchControls::GetKey(engine::KeyCode key) { return engine::InputDevices::GetKey(key); }
bool TouchControls::GetKeyDown(engine::KeyCode key) { return engine::InputDevices::GetKeyDown(key); }
bool TouchControls::GetKeyUp(engine::KeyCode key) { return engine::InputDevices::GetKeyUp(key); }

} // namespace kits::touch
