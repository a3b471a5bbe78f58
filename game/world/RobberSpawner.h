#pragma once

namespace engine {
class GameObject;
}

namespace game {

// What spawns robbers in free mode and counts them down: a robber below it reports its death here.
class RobberSpawner {
public:
    virtual ~RobberSpawner() = default;
    virtual void RemoveEnemy(engine::GameObject* robber) = 0;
};

} // namespace game
