#pragma once

#include "engine/core/Component.h"

#include <memory>

namespace engine {
class Light;
class Material;
class Renderer;
} // namespace engine

namespace game {

// A player vehicle's lights: brake lights shown by swapping the lamp material (lit while the brake
// pedal is down), head lights as an object switched on and off, and turn indicators whose lamps
// pulse while the HUD's buttons keep them on.
class LightsController : public engine::Behaviour {
    CONVOY_COMPONENT(LightsController, engine::Behaviour)
public:
    enum class IndicatorType { Left = 0, Right = 1, Both = 2, none = 3 };

    engine::Ref<engine::Renderer> BrakeLightsRenderer;
    std::shared_ptr<engine::Material> BrakeLightsOnMaterial;
    std::shared_ptr<engine::Material> BrakeLightsOffMaterial;
    engine::Ref<engine::Light> IndicatorLeftLight;
    engine::Ref<engine::Light> IndicatorRightLight;
    // Optional: the object that is the head lights.
    engine::Ref<engine::GameObject> HeadLight;
    float deltaIntensity = 0.1f; // per frame while pulsing
    float minIntensity = 0;
    float maxIntensity = 2;
    // The pulse's direction, shared by both lamps so hazards blink together.
    bool shouldIncrease = true;
    IndicatorType _indicatorType = IndicatorType::none;

    void SwitchBrakeLights(bool shouldTurnOn);
    void SwitchHeadLights(bool shouldTurnOn);
    // Only while the vehicle is in play; switching one on stops any other, switching off stops all.
    void SwitchLeftIndicator(bool shouldTurnOn);
    void SwitchRightIndicator(bool shouldTurnOn);
    void SwitchBothIndicators(bool shouldTurnOn);
    void ResetIndicators();
    bool isGameObjectActive() const;
    bool brakeLightsOn() const { return brakeLightsOn_; }

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<LightsController>& t);

private:
    void SwitchIndicator(IndicatorType type, bool shouldTurnOn);
    engine::Sequence IndicatorBlink(engine::Ref<engine::Light> light, bool shouldTurnOn, IndicatorType type);

    bool brakeLightsOn_ = false;
};

} // namespace game
