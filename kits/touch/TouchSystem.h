#pragma once

#include "engine/core/Engine.h"
#include "engine/input/InputDevices.h"
#include "kits/touch/Bindings.h"
#include "kits/touch/ControlSet.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kits::touch {

class TouchControl;
class TouchControls;

// The touch-controls kit's part of the frame. In the engine's input pass it has the UI route the
// pointers waiting (so a touch shows in the frame it arrived for), settles the on-screen controls,
// reads the key, mouse and controller bindings of the active control set and feeds every named value
// into engine::Input. It also draws the controls' own marks over the UI. Added on first use.
class TouchSystem : public engine::EngineSystem {
public:
    TouchSystem();
    ~TouchSystem() override;

    static TouchSystem& Get();
    static TouchSystem* Find();

    // The control set in force: the sets of the enabled TouchControls components in the order they
    // were enabled (later ones replace entries of the same name), the standard set when there is none.
    const ControlSet& controlSet();
    // A name resolves when the control set or an enabled on-screen control has it.
    bool HasAxis(std::string_view name);
    bool HasButton(std::string_view name);
    // Logs an unknown name once; returns whether it resolves.
    bool CheckAxis(std::string_view name);
    bool CheckButton(std::string_view name);

    // Whether the mouse is held on a UI element (an on-screen control, a HUD button), so that it is
    // not also a click or a look.
    bool MouseOnUI() const { return mouseOnUI_; }

    void Register(TouchControl* control);
    void Unregister(TouchControl* control);
    void Register(TouchControls* controls);
    void Unregister(TouchControls* controls);
    void SetDirty() { setDirty_ = true; }

private:
    struct KeySmoothing {
        float value = 0;
    };
    void Feed();
    void FeedBindings(float dt);
    void Draw() const;
    void Compact();

    std::vector<TouchControl*> controls_;
    std::vector<TouchControls*> sets_;
    std::map<std::string, KeySmoothing, std::less<>> smoothing_;
    std::set<std::string, std::less<>> reported_;
    ControlSet set_;
    std::vector<BoundButton> boundButtons_;
    std::vector<BoundAxis> boundAxes_;
    bool setDirty_ = true;
    bool mouseOnUI_ = false;
    bool iterating_ = false;
    int drawLayer_ = 0;
};

} // namespace kits::touch
