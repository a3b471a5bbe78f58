#pragma once

#include "engine/core/Component.h"
#include "engine/input/KeyCode.h"
#include "kits/touch/ControlSet.h"

#include <string_view>
#include <vector>

namespace kits::touch {

// The control set of a scene, and the queries game code asks of the touch controls. The queries read
// the named values that the touch system fed into engine::Input this frame, so scripted input
// reaches them too; a name that nothing defines is reported once and reads 0.
class TouchControls : public engine::Behaviour {
    CONVOY_COMPONENT(TouchControls, engine::Behaviour)
public:
    // Start from the standard set; the entries below add to it or replace entries of the same name.
    bool useStandardSet = true;
    std::vector<AxisBinding> axes;
    std::vector<ButtonBinding> buttons;

    // This component's set, as it joins the one in force.
    ControlSet Set() const;

    static float GetAxis(std::string_view name);    // smoothed
    static float GetAxisRaw(std::string_view name); // unsmoothed
    static bool GetButton(std::string_view name);   // held
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static bool HasAxis(std::string_view name);
    static bool HasButton(std::string_view name);
    // Keys through the same layer.
    static bool GetKey(engine::KeyCode key);
    static bool GetKeyDown(engine::KeyCode key);
    static bool GetKeyUp(engine::KeyCode key);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<TouchControls>& t);
};

} // namespace kits::touch
