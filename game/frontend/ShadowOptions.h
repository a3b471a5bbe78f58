#pragma once

#include "engine/core/Component.h"

namespace game {

// The shadow-quality setting: off, low or high, kept in the preference store and handed to the
// renderer. One on the scene controller applies the stored choice whichever scene the game starts
// in; the settings panel's one also marks the chosen button.
class ShadowOptions : public engine::Behaviour {
    CONVOY_COMPONENT(ShadowOptions, engine::Behaviour)
public:
    // Children in order: the marks of off, low and high.
    engine::Ref<engine::GameObject> ShadowOptionsSelectedParent;

    // 0 = off, 1 = low, 2 = high; other values are ignored.
    void SetShadowQuality(int quality);
    // The stored choice (high when none is stored or the stored one is out of range).
    static int StoredShadowQuality();

    void Awake() override;
    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<ShadowOptions>& t);

private:
    void Highlight(int quality);
};

} // namespace game
