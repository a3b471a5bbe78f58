#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// A control that runs its click list when released over itself. Its pointer-down and pointer-up lists
// serve held controls (pedals: the down list calls Race(true), the up list Race(false)); every down
// gets its up, also when the press ends by dragging away or the button goes away while held.
class Button : public Selectable {
    CONVOY_COMPONENT(Button, Selectable)
public:
    UIEvent<> onClick{this, "onClick"};
    UIEvent<> onPointerDown{this, "onPointerDown"};
    UIEvent<> onPointerUp{this, "onPointerUp"};

    static void Reflect(TypeBuilder<Button>& t);

    // A click from code: runs the click list as a press would, when interactable.
    void Press();

    void OnPointerDown(const PointerData& p) override;
    void OnPointerUp(const PointerData& p) override;
    void OnPointerClick(const PointerData& p) override;
    void OnDisable() override;
};

} // namespace engine
