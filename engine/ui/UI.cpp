#include "engine/ui/UI.h"

#include "engine/ui/UISystem.h"

namespace engine {

// Without a UI system there is no canvas to hit; and adding one here could happen in the middle of the
// frame's walk over the systems (hosts inject during their input step).
void UI::InjectPointer(const PointerEvent& event) {
    if (UISystem* ui = UISystem::Find()) ui->InjectPointer(event);
}

GameObject* UI::ElementAt(Vector2 pixel) {
    UISystem* ui = UISystem::Find();
    return ui ? ui->Raycast(pixel) : nullptr;
}

bool UI::IsPointerCaptured(int pointerId) {
    UISystem* ui = UISystem::Find();
    return ui && ui->IsPointerCaptured(pointerId);
}

} // namespace engine
