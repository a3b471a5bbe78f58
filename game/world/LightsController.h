#pragma once

#include "engine/core/Component.h"

namespace game {

// A player vehicle's lights as the HUD's buttons drive them: head lights, turn indicators and
// hazards, brake lights. For now it keeps which indicator is running and switches the head-light
// object; the lamps, their pulse and the ticking come with the vehicle lights themselves.
class LightsController : public engine::Behaviour {
    CONVOY_COMPONENT(LightsController, engine::Behaviour)
public:
    enum class IndicatorType { Left = 0, Right = 1, Both = 2, none = 3 };

    // Optional: the object that is the head lights.
    engine::Ref<engine::GameObject> HeadLight;
    IndicatorType _indicatorType = IndicatorType::none;

    void SwitchBrakeLights(bool shouldTurnOn);
    void SwitchHeadLights(bool shouldTurnOn);
    // Only while the vehicle is in play; switching one on stops any other, switching off stops all.
    void SwitchLeftIndicator(bool shouldTurnOn);
    void SwitchRightIndicator(bool shouldTurnOn);
    void SwitchBothIndicators(bool shouldTurnOn);
    void ResetIndicators();
    bool isGameObjectActive() const;

    static void Reflect(engine::TypeBuilder<LightsController>& t);

private:
    void SwitchIndicator(IndicatorType type, bool shouldTurnOn);
};

} // namespace game
