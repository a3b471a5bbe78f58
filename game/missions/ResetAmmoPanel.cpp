/*
 * Switches its own object off whenever it is disabled, except during unloading.
 */
#include "game/missions/ResetAmmoPanel.h"

#include "engine/core/Engine.h"

namespace game {

CONVOY_REGISTER(ResetAmmoPanel)

void ResetAmmoPanel::OnDisable() {
    if (engine::Engine::Current().unloading()) return;
    gameObject().SetActive(false);
}

} // namespace game
