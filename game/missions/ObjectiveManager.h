#pragma once

#include "engine/core/Component.h"
#include "engine/core/RandomSeed.h"

#include <cstdint>
#include <random>

namespace game {

// The objective card at the start of a level: in story mode the card of the level being played
// (child i of ObjectiveUI is level i + 1's), in free mode a random card of LoadingScreenUI.
class ObjectiveManager : public engine::Behaviour {
    CONVOY_COMPONENT(ObjectiveManager, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> LoadingScreenUI;
    engine::Ref<engine::GameObject> ObjectiveUI;

    // Shows `objectUI` and exactly its child levelNo - 1; no child shows when there is none.
    void LockObjects(engine::GameObject* objectUI, int levelNo);
    // One of LoadingScreenUI's cards, each with the same chance.
    void ok();
    // Fixes the draws of ok(), for tests and replays.
    void Seed(uint32_t seed) { random_.seed(seed); }

    void Start() override;

    static void Reflect(engine::TypeBuilder<ObjectiveManager>& t);

private:
    std::mt19937 random_{engine::NextRandomSeed()};
};

} // namespace game
