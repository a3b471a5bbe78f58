/*
 * Links the steering buttons to the steering mode held by the scene controller. A choice is
 * written to CurrentSteeringMode and then shown by switching on the matching mark; on enable the
 * same path runs with the controller's current value, so the marks catch up with a choice made
 * earlier.
 */
#include "game/frontend/SteeringOptions.h"

#include "engine/serialize/Fields.h"
#include "game/core/SceneController.h"
#include "game/frontend/MenuFlow.h"

namespace game {

CONVOY_REGISTER(SteeringOptions)

void SteeringOptions::Reflect(engine::TypeBuilder<SteeringOptions>& t) {
    t.Field("SteeringOptionsParent", &SteeringOptions::SteeringOptionsParent);
    t.Field("SteeringOptionsSelectedParent", &SteeringOptions::SteeringOptionsSelectedParent);
    t.Operation("SetSteeringMode", &SteeringOptions::SetSteeringMode);
    t.Operation("HighlightSelectedSteeringOption", &SteeringOptions::HighlightSelectedSteeringOption);
}

void SteeringOptions::OnEnable() {
    if (SceneController* flow = MenuFlow("SteeringOptions")) SetSteeringMode(flow->CurrentSteeringMode);
}

void SteeringOptions::SetSteeringMode(int steeringMode) {
    if (SceneController* flow = MenuFlow("SteeringOptions.SetSteeringMode"))
        flow->CurrentSteeringMode = steeringMode;
    // Outside the null check, so the mark follows the press even when MenuFlow returns no
    // controller to keep it.
    HighlightSelectedSteeringOption(steeringMode);
}

void SteeringOptions::HighlightSelectedSteeringOption(int steeringOptionValue) {
    engine::GameObject* marks = SteeringOptionsSelectedParent;
    if (!marks) return;
    const auto& children = marks->transform().children();
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->gameObject().SetActive(static_cast<int>(i) == steeringOptionValue);
}

} // namespace game
