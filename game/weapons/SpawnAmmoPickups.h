#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <deque>
#include <memory>

namespace engine {
class Material;
}

namespace game {

class GameController;
class ArmouredWeaponBehaviour;

// On a task whose children are the spots where ammunition can turn up: when the player's weapon
// runs dry, the next spot in turn gets the pickup of the chosen weapon and the player is told to
// go and find it. At most `maxPickups` lie about at once; a new one clears the oldest.
class SpawnAmmoPickups : public engine::Behaviour {
    CONVOY_COMPONENT(SpawnAmmoPickups, engine::Behaviour)
public:
    engine::Ref<GameController> gameControllerInstance;
    int spawnIndex = 0;
    int maxPickups = 3;

    // `weaponIndex`: the gun whose pickup to place when no weapon button has been pressed.
    engine::GameObject* SpawnPickup(int weaponIndex = 0);
    int livePickups() const;

    void Awake() override;

    static void Reflect(engine::TypeBuilder<SpawnAmmoPickups>& t);

private:
    std::deque<engine::Ref<engine::GameObject>> pickups_;
};

// Asks the current task for ammunition for `weapon`, which has just run dry: the spawner of the
// level's current task (none in a task without one), or the first spawner in the scene outside
// the levels (the shooting range).
void RequestAmmoPickup(ArmouredWeaponBehaviour& weapon);

// Makes its object's material glow, pulsing between `floor` and `ceiling` every 2 (ceiling - floor)
// seconds, so a pickup is seen from afar.
class AmmoIndicator : public engine::Behaviour {
    CONVOY_COMPONENT(AmmoIndicator, engine::Behaviour)
public:
    float floor = 0.0f;
    float ceiling = 1.0f;
    std::shared_ptr<engine::Material> mat;

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<AmmoIndicator>& t);
};

} // namespace game
