#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderFrame.h"

namespace engine {

// A light of the scene. Directional lights shine along the object's forward axis from infinitely
// far; point lights reach `range` around the object; spot lights a cone of `spotAngle` along forward.
class Light : public Behaviour {
    CONVOY_COMPONENT(Light, Behaviour)
public:
    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    bool shadows = true; // for the sun: whether it casts the scene's shadows

    // For UI bindings (a brightness slider).
    void SetIntensity(float value) { intensity = value; }

    LightData Data() const;

    static void Reflect(TypeBuilder<Light>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
