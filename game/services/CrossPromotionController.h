#pragma once

#include "engine/core/Component.h"

namespace engine {
class RectTransform;
}

namespace game {

// On a menu panel: puts the cross-promotion button where the panel wants it and shows it once the
// pictures are ready; hides it when the panel closes.
class CrossPromotionController : public engine::Behaviour {
    CONVOY_COMPONENT(CrossPromotionController, engine::Behaviour)
public:
    engine::Ref<engine::RectTransform> adButtonRectTransform;
    bool shouldShowMoreAppsBtn = false;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeBuilder<CrossPromotionController>& t);

private:
    engine::Sequence Show();
};

} // namespace game
