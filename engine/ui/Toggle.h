#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Graphic;

// An on/off switch: a click flips it. Its check mark graphic shows while it is on.
class Toggle : public Selectable {
    CONVOY_COMPONENT(Toggle, Selectable)
public:
    Ref<Graphic> graphic;
    UIEvent<bool> onValueChanged{this, "onValueChanged"};

    static void Reflect(TypeBuilder<Toggle>& t);

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    void OnPointerClick(const PointerData& p) override;
    void RefreshVisuals() override;
    void OnEnable() override { RefreshVisuals(); }

private:
    bool isOn_ = true;
};

} // namespace engine
