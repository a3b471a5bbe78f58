#pragma once

#include "engine/core/Component.h"

namespace game {

class LevelsController;

// Turns the time left at level completion into zero to three stars, saves them, pays the completion
// cash and plays the stars on the level-complete screen. Sits on the LevelsController's object.
// While the level runs, the HUD stars dim as the three-quarter, half and quarter marks pass, so the
// player sees what finishing now would earn.
class StarController : public engine::Behaviour {
    CONVOY_COMPONENT(StarController, engine::Behaviour)
public:
    int levelNumber = 0;
    // HUD stars: each child carries its icon as its first child.
    engine::Ref<engine::GameObject> Stars;
    // Three children on the level-complete screen, each with its icon as its first child.
    engine::Ref<engine::GameObject> LevelCompleteStarUI;
    engine::Ref<LevelsController> levelController;
    bool shouldCheckHit = false;
    int StarCount = 3;

    void SaveStars();
    void HitDetected();
    void DecrementStars();
    void PlayStar1() { PlayStar(0); }
    void PlayStar2() { PlayStar(1); }
    void PlayStar3() { PlayStar(2); }

    // Stars kept when `left` of `limit` seconds remain, starting from `stars`: more than three
    // quarters left keeps 3, more than half 2, more than a quarter 1.
    static int StarsForTimeLeft(int stars, float limit, float left);

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<StarController>& t);

private:
    void PlayStar(int index);

    int shown_ = 3;      // HUD stars lit
    bool saved_ = false; // the run's stars are settled

};

} // namespace game
