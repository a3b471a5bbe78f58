/*
 * Registers a light with the render system while it is enabled and hands out its settings as a
 * LightData snapshot.
 */
#include "engine/render/Light.h"

#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"
#include "engine/serialize/Fields.h"

namespace engine {

CONVOY_REGISTER(Light)

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("type", &Light::type);
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    t.Field("range", &Light::range);
    t.Field("spotAngle", &Light::spotAngle);
    t.Field("shadows", &Light::shadows);
    t.Operation("SetIntensity", &Light::SetIntensity);
}

void Light::OnEnable() { RenderSystem::Get().Add(this); }
void Light::OnDisable() {
    // Find can give null, so disabling a light does not need the render system to exist.
    if (RenderSystem* s = RenderSystem::Find()) s->Remove(this);
}

// Limits apply to the copy only: an intensity of -2 goes out as 0 and a spotAngle of 200 as 179,
// while the fields keep their values.
LightData Light::Data() const {
    LightData d;
    d.type = type;
    d.position = transform().position();
    d.direction = transform().forward();
    float i = std::max(0.0f, intensity);
    d.color = Color(color.r, color.g, color.b, 1.0f);
    d.intensity = i;
    d.range = std::max(range, 1e-3f);
    d.spotAngle = Mathf::Clamp(spotAngle, 1.0f, 179.0f);
    d.shadows = shadows;
    return d;
}

} // namespace engine
