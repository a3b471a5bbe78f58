/*
 * Publishes the player's health and restart flag as named fields; it runs no logic itself.
 */
#include "kits/fps/KitPlayer.h"

#include "engine/serialize/Fields.h"

namespace kits::fps {

CONVOY_REGISTER(KitPlayer)

void KitPlayer::Reflect(engine::TypeBuilder<KitPlayer>& t) {
    t.Field("hitPoints", &KitPlayer::hitPoints);
    t.Field("restarting", &KitPlayer::restarting);
}

} // namespace kits::fps
