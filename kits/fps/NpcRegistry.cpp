/*
 * Keeps plain pointers to registered characters without owning them, and sends those now following
 * to a point.
 */
#include "kits/fps/NpcRegistry.h"

#include <algorithm>

namespace kits::fps {

CONVOY_REGISTER(NpcRegistry)

void NpcRegistry::Register(NpcFollower& npc) {
    // A second registration is ignored, so nobody is sent or counted twice.
    if (std::find(npcs_.begin(), npcs_.end(), &npc) == npcs_.end()) npcs_.push_back(&npc);
}

void NpcRegistry::Unregister(NpcFollower& npc) { std::erase(npcs_, &npc); }

int NpcRegistry::MoveFollowersTo(engine::Vector3 point) {
    int sent = 0;
    for (NpcFollower* npc : npcs_)
        if (npc->followingPlayer()) {
            npc->MoveTo(point);
            ++sent;
        }
    return sent;
}

} // namespace kits::fps
