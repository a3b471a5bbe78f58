#pragma once

#include "engine/core/Component.h"
#include "engine/core/RandomSeed.h"
#include "engine/serialize/ContentLibrary.h"
#include "game/world/RobberSpawner.h"

#include <deque>
#include <random>
#include <vector>

namespace engine {
class Text;
template <class S>
class RecordBuilder;
} // namespace engine

namespace kits::indicator {
class OffScreenIndicator;
}

namespace game {

// One place in the town where free mode's robbers fight: its spawn points, and the robbers of the
// wave there that still stand.
struct OpenWorldEnvironment {
    engine::Ref<engine::GameObject> env;
    std::vector<engine::Ref<engine::Transform>> enemySpawnPoints;
    std::vector<engine::Ref<engine::GameObject>> enemies;

    static void Reflect(engine::RecordBuilder<OpenWorldEnvironment>& r);
};

// Free mode's endless fight: a wave of two to four robbers in one environment at a time; when the
// last of them is down the next wave comes, in the next environment, round and round. It keeps the
// score (robbers down, the wave reached, the best of both saved) and clears old bodies away.
// Layout of its object: child 1 holds the environments (each one's children are its spawn points),
// child 2 one task object per environment.
class OpenWorldController : public engine::Behaviour, public RobberSpawner {
    CONVOY_COMPONENT(OpenWorldController, engine::Behaviour)
public:
    static constexpr int MinWave = 2, MaxWave = 4;

    std::vector<engine::Template> enemyTemplates;
    std::vector<OpenWorldEnvironment> openWorldEnvironments;
    int envNo = -1;
    int noOfEnemies = 0;
    int enemyTemplateNo = 0;
    engine::Ref<engine::Transform> enemyParent;
    // Bodies left lying about at most; the oldest is cleared for a new one.
    int maxBodies = 8;
    // Robbers of the waves come looking for the player from this far (0 keeps their own setting).
    float enemyHuntRange = 0;
    // The HUD's pointer to where the current wave fights (its task object, where the ammunition
    // turns up too): the indicator's style number, -1 for none. No indicator set: the game's.
    int envPointerStyle = -1;
    engine::Ref<kits::indicator::OffScreenIndicator> m_OffScreenIndicator;
    // Shown on the HUD when set: "WAVE n" and the robbers put down.
    engine::Ref<engine::Text> waveText;
    engine::Ref<engine::Text> killsText;

    int wave() const { return wave_; }
    int robbersDown() const { return robbersDown_; }
    int bodiesKept() const { return static_cast<int>(bodies_.size()); }

    // The current environment's task object (the ammunition pickups come from it).
    engine::GameObject* getCurrentTask() const;
    void SpawnEnemies();
    void RemoveEnemy(engine::GameObject* enemyToRemove) override;
    void SeedRandom(uint32_t seed) { random_.seed(seed); }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<OpenWorldController>& t);

private:
    void KeepBody(engine::GameObject* robber);
    void ShowScore();
    void PointAtTheFight();
    kits::indicator::OffScreenIndicator* indicator() const;

    int wave_ = 0;
    int robbersDown_ = 0;
    std::deque<engine::Ref<engine::GameObject>> bodies_;
    engine::Ref<engine::Transform> pointedAt_;
    std::mt19937 random_{engine::NextRandomSeed()};
};

} // namespace game
