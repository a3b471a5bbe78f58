#pragma once

#include "engine/core/Component.h"

namespace engine {
class Image;
}

namespace game {

class LevelsController;

// The HUD parking bar's filling: once a vehicle stands correctly on a parking spot the bar is shown
// and fills, 0.05 a frame up to 0.7 (14 frames), and then advances the task and hides itself. The
// sequencer switches it off whenever a task ends.
class ParkingBarLoaded : public engine::Behaviour {
    CONVOY_COMPONENT(ParkingBarLoaded, engine::Behaviour)
public:
    engine::Ref<LevelsController> levelController;
    // The first child of the bar's first child.
    engine::Ref<engine::Image> fillBar;

    static constexpr float FillStep = 0.05f;
    static constexpr float FullAt = 0.7f;

    float fillAmount() const { return fill_; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<ParkingBarLoaded>& t);

private:
    engine::Sequence Fill();
    void Show(float amount);

    float fill_ = 0.0f;
};

} // namespace game
