#include "game/world/LightsController.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "game/audio/GamePlaySoundManager.h"

namespace game {

CONVOY_REGISTER(LightsController)

void LightsController::Reflect(engine::TypeBuilder<LightsController>& t) {
    using L = LightsController;
    t.Field("HeadLight", &L::HeadLight);
    t.Field("_indicatorType", &L::_indicatorType);
    t.Operation("SwitchBrakeLights", &L::SwitchBrakeLights);
    t.Operation("SwitchHeadLights", &L::SwitchHeadLights);
    t.Operation("SwitchLeftIndicator", &L::SwitchLeftIndicator);
    t.Operation("SwitchRightIndicator", &L::SwitchRightIndicator);
    t.Operation("SwitchBothIndicators", &L::SwitchBothIndicators);
    t.Operation("ResetIndicators", &L::ResetIndicators);
}

// Nothing shows a brake light yet.
void LightsController::SwitchBrakeLights(bool) {}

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
    ResetIndicators();
    if (GamePlaySoundManager* cues = GamePlaySoundManager::Current()) cues->PlayIndicatorSound(shouldTurnOn);
    _indicatorType = shouldTurnOn ? type : IndicatorType::none;
}

// The lamps' intensity goes back to 0 here once there are lamps.
void LightsController::ResetIndicators() {}

bool LightsController::isGameObjectActive() const { return gameObject().activeInHierarchy(); }

} // namespace game
