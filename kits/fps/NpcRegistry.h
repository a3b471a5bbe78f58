#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace kits::fps {

// What the registry asks of a non-player character that can follow the player.
class NpcFollower {
public:
    virtual ~NpcFollower() = default;
    virtual bool followingPlayer() const = 0;
    virtual void MoveTo(engine::Vector3 point) = 0;
};

// The non-player characters of a scene, on the object named "NPC Manager". Characters register
// while they are active; the player's use ray sends the ones following it to a point.
class NpcRegistry : public engine::Behaviour {
    CONVOY_COMPONENT(NpcRegistry, engine::Behaviour)
public:
    static constexpr const char* ObjectName = "NPC Manager";

    void Register(NpcFollower& npc);
    void Unregister(NpcFollower& npc);
    size_t size() const { return npcs_.size(); }
    // Returns how many were sent.
    int MoveFollowersTo(engine::Vector3 point);

    static void Reflect(engine::TypeBuilder<NpcRegistry>&) {}

private:
    std::vector<NpcFollower*> npcs_;
};

} // namespace kits::fps
