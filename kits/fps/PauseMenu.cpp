/*
 * Turns the enable and disable callbacks into showing and hiding the panel; inUse gates neither of
 * them, and an unset panel is skipped.
 */
#include "kits/fps/PauseMenu.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"

namespace kits::fps {

CONVOY_REGISTER(PauseMenu)

void PauseMenu::Reflect(engine::TypeBuilder<PauseMenu>& t) {
    t.Field("inUse", &PauseMenu::inUse);
    t.Field("panel", &PauseMenu::panel);
}

void PauseMenu::OnEnable() {
    if (engine::GameObject* p = panel) p->SetActive(true);
}

void PauseMenu::OnDisable() {
    if (engine::GameObject* p = panel) p->SetActive(false);
}

} // namespace kits::fps
