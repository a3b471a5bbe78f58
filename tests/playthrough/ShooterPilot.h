#pragma once

#include "engine/core/Math.h"
#include "engine/nav/NavMesh.h"

#include <deque>
#include <vector>

namespace engine {
class GameObject;
}
namespace game {
class ArmouredWeaponBehaviour;
}

namespace playthrough {

// Fights the current shooting task the way a player would: of the robbers it can see in front of
// it, it turns the look toward the nearest to the crosshair (with a reaction delay, in drags of the
// look axes) and holds the fire button while the crosshair is on him; the gun reloads by itself when
// the clip runs dry. It aims down the sights while it has someone in view and walks closer to a
// robber far away. With nobody in view it turns on the spot to look for them, and after a while
// walks the streets toward the nearest robber's mark on the minimap (the way a player who knows the
// town goes, not through walls). In a rocket task it does the same with the targets that carry the
// task's marker over them, firing from where it stands. With the gun dry it takes out another of its
// guns that has rounds (number keys), or else fetches the ammunition box the game puts out. Call
// Fight once before every frame.
class ShooterPilot {
public:
    void Fight();
    void Release();

    float reactionSeconds = 0.25f;
    float turnShare = 0.3f; // of the angle to the target turned in one frame's drag
    float maxDrag = 6.0f;
    float onTarget = 1.2f; // degrees from the crosshair that count as on him
    float closeIn = 18.0f; // walks toward a robber farther than this
    bool lookOnly = false; // turns toward the robbers but neither fires nor aims down the sights

private:
    // The next corner of the walkable way from `from` to `to` (the point itself with no way found).
    bool NextCorner(engine::Vector3 from, engine::Vector3 to, float now, engine::Vector3& corner);
    // With the gun dry, walks to the nearest ammunition box and picks it up; false when it need not.
    bool FetchAmmo(engine::GameObject& camera);
    // With the gun in hand dry, takes out another gun of the player's that has rounds, with its number
    // key; false when there is none to try.
    bool SwitchGun(engine::GameObject& camera, const game::ArmouredWeaponBehaviour& dry);

    struct Seen {
        float at, yaw, pitch;
        bool any;
        float distance = 0;
    };
    std::deque<Seen> seen_;
    // The turns it made since, which the late sight does not show yet: a player knows how far the
    // hand has moved the view.
    struct Turn {
        float at, yaw, pitch;
    };
    std::deque<Turn> turns_;
    bool active_ = false;
    bool tap_ = false;
    float lastSawAt_ = 0;
    float stuckFor_ = 0;
    engine::Vector3 lastPosition_;
    engine::NavMeshPath path_;
    engine::Vector3 pathTo_;
    float replanAt_ = 0;
    bool fetching_ = false;
    bool tapUse_ = false;
    int useFrames_ = 0;
    int switchKey_ = 0;
    float switchedAt_ = -10.0f;
    std::vector<int> triedGuns_;
};

} // namespace playthrough
