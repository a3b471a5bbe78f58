/*
 * Asks the engine, as soon as it starts, to keep its object through scene changes.
 */
#include "game/services/BannerDummyBar.h"

#include "engine/core/Engine.h"
#include "engine/serialize/Fields.h"

namespace game {

CONVOY_REGISTER(BannerDummyBar)

void BannerDummyBar::Start() { engine::DontDestroyOnLoad(&gameObject()); }

} // namespace game
