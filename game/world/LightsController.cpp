/*
 * Keeps a vehicle's lamps in step with its state. Brake lamps are polled: each frame the vehicle's
 * controls are read and the lamp material is swapped when the answer changes. Indicators are
 * driven by calls, which darken both lamps and then start one pulsing sequence per lamp concerned.
 * The sequences share `_indicatorType`, and a sequence ends itself once that no longer matches the
 * type it was started with, so no handle to a running one is kept.
 */
#include "game/world/LightsController.h"

#include "engine/core/GameObject.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/serialize/Fields.h"
#include "game/audio/GamePlaySoundManager.h"
#include "kits/vehicle/VehicleController.h"

namespace game {

CONVOY_REGISTER(LightsController)

void LightsController::Reflect(engine::TypeBuilder<LightsController>& t) {
    using L = LightsController;
    // Each string is written apart from its member, so renaming a member leaves its registered
    // name unchanged.
    t.Field("BrakeLightsRenderer", &L::BrakeLightsRenderer);
    t.Field("BrakeLightsOnMaterial", &L::BrakeLightsOnMaterial);
    t.Field("BrakeLightsOffMaterial", &L::BrakeLightsOffMaterial);
    t.Field("IndicatorLeftLight", &L::IndicatorLeftLight);
    t.Field("IndicatorRightLight", &L::IndicatorRightLight);
    t.Field("HeadLight", &L::HeadLight);
    t.Field("deltaIntensity", &L::deltaIntensity);
    t.Field("minIntensity", &L::minIntensity);
    t.Field("maxIntensity", &L::maxIntensity);
    t.Field("shouldIncrease", &L::shouldIncrease);
    t.Field("_indicatorType", &L::_indicatorType);
    t.Operation("SwitchBrakeLights", &L::SwitchBrakeLights);
    t.Operation("SwitchHeadLights", &L::SwitchHeadLights);
    t.Operation("SwitchLeftIndicator", &L::SwitchLeftIndicator);
    t.Operation("SwitchRightIndicator", &L::SwitchRightIndicator);
    t.Operation("SwitchBothIndicators", &L::SwitchBothIndicators);
    t.Operation("ResetIndicators", &L::ResetIndicators);
}

void LightsController::Start() { SwitchBrakeLights(false); }

// The brake lamps follow the pedal, as on any car.
void LightsController::Update() {
    auto* vehicle = GetComponent<kits::VehicleController>();
    if (!vehicle) return;
    const bool braking = vehicle->brakeInput() > 0 || vehicle->handBrakeInput() > 0 || vehicle->stopping();
    // The material is set on a change of state, not on every frame of braking.
    if (braking != brakeLightsOn_) SwitchBrakeLights(braking);
}

void LightsController::SwitchBrakeLights(bool shouldTurnOn) {
    // Recorded even when the renderer or material is absent, otherwise Update would see a
    // difference and call again every frame.
    brakeLightsOn_ = shouldTurnOn;
    engine::Renderer* lamps = BrakeLightsRenderer;
    const auto& material = shouldTurnOn ? BrakeLightsOnMaterial : BrakeLightsOffMaterial;
    if (lamps && material) lamps->SetMaterial(material);
}

void LightsController::SwitchHeadLights(bool shouldTurnOn) {
    if (engine::GameObject* lights = HeadLight) lights->SetActive(shouldTurnOn);
}

void LightsController::SwitchLeftIndicator(bool shouldTurnOn) {
    SwitchIndicator(IndicatorType::Left, shouldTurnOn);
}

void LightsController::SwitchRightIndicator(bool shouldTurnOn) {
    SwitchIndicator(IndicatorType::Right, shouldTurnOn);
}

void LightsController::SwitchBothIndicators(bool shouldTurnOn) {
    SwitchIndicator(IndicatorType::Both, shouldTurnOn);
}

void LightsController::SwitchIndicator(IndicatorType type, bool shouldTurnOn) {
    if (!isGameObjectActive()) return;
    // Dark lamps make a new pulse start by rising, as 0 is at or below the default minimum.
    ResetIndicators();
    if (type == IndicatorType::Left || type == IndicatorType::Both)
        StartSequence(IndicatorBlink(IndicatorLeftLight, shouldTurnOn, type));
    if (type == IndicatorType::Right || type == IndicatorType::Both)
        StartSequence(IndicatorBlink(IndicatorRightLight, shouldTurnOn, type));
}

engine::Sequence LightsController::IndicatorBlink(engine::Ref<engine::Light> light, bool shouldTurnOn,
                                                  IndicatorType type) {
    if (GamePlaySoundManager* cues = GamePlaySoundManager::Current()) cues->PlayIndicatorSound(shouldTurnOn);
    // This is the stop signal for older sequences: a right pulse still running finds Left here on
    // its next frame, dims its lamp and returns. Switching off writes `none`, which matches no
    // pulse, so it ends them whichever side was named.
    _indicatorType = shouldTurnOn ? type : IndicatorType::none;
    for (;;) {
        engine::Light* lamp = light;
        if (!shouldTurnOn || type != _indicatorType) {
            if (lamp) lamp->SetIntensity(minIntensity);
            co_return;
        }
        if (!lamp) co_return;
        // With the defaults a lamp climbs from 0 by 0.1 a frame until it passes 2, about twenty
        // frames, then falls back to 0 and turns again. Between the limits the direction is left
        // as it was.
        if (lamp->intensity <= minIntensity) shouldIncrease = true;
        else if (lamp->intensity > maxIntensity) shouldIncrease = false;
        lamp->SetIntensity(lamp->intensity + (shouldIncrease ? deltaIntensity : -deltaIntensity));
        co_await engine::NextFrame();
    }
}

void LightsController::ResetIndicators() {
    for (engine::Light* lamp : {IndicatorLeftLight.get(), IndicatorRightLight.get()})
        if (lamp) lamp->SetIntensity(0);
}

bool LightsController::isGameObjectActive() const { return gameObject().activeInHierarchy(); }

} // namespace game
