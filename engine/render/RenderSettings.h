#pragma once

#include "engine/core/Component.h"
#include "engine/render/RenderFrame.h"

namespace engine {

// The look of the scene around the objects: the sky drawn behind everything (a gradient from the
// ground through the horizon to the zenith), the ambient light and linear fog. One per scene; the
// first enabled one counts, and without one the defaults below apply.
class RenderSettings : public Behaviour {
    CONVOY_COMPONENT(RenderSettings, Behaviour)
public:
    Color skyTopColor = SkyGradient{}.top;
    Color skyHorizonColor = SkyGradient{}.horizon;
    Color skyBottomColor = SkyGradient{}.bottom;
    Color ambientLight{0.4f, 0.4f, 0.4f, 1.0f};
    bool fog = false;
    Color fogColor = FogSettings{}.color;
    float fogStartDistance = 50.0f;
    float fogEndDistance = 300.0f;
    // Brighter or darker before the tone curve (dusk scenes lift it a little).
    float exposure = 1.0f;
    float shadowDistance = 60.0f;

    // The settings in force; null when the scene has none.
    static RenderSettings* Current();

    static void Reflect(TypeBuilder<RenderSettings>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
