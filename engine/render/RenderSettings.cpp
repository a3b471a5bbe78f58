/*
 * Registers the scene's look and its named fields, and lists the component with the render system
 * while it is enabled; Current then asks that system for the settings.
 */
#include "engine/render/RenderSettings.h"

#include "engine/render/RenderSystem.h"
#include "engine/serialize/Fields.h"

namespace engine {

CONVOY_REGISTER(RenderSettings)

void RenderSettings::Reflect(TypeBuilder<RenderSettings>& t) {
    t.Field("skyTopColor", &RenderSettings::skyTopColor);
    t.Field("skyHorizonColor", &RenderSettings::skyHorizonColor);
    t.Field("skyBottomColor", &RenderSettings::skyBottomColor);
    t.Field("ambientLight", &RenderSettings::ambientLight);
    t.Field("fog", &RenderSettings::fog);
    t.Field("fogColor", &RenderSettings::fogColor);
    t.Field("fogStartDistance", &RenderSettings::fogStartDistance);
    t.Field("fogEndDistance", &RenderSettings::fogEndDistance);
    t.Field("exposure", &RenderSettings::exposure);
    t.Field("shadowDistance", &RenderSettings::shadowDistance);
}

RenderSettings* RenderSettings::Current() {
    RenderSystem* s = RenderSystem::Find();
    return s ? s->settings() : nullptr;
}

void RenderSettings::OnEnable() { RenderSystem::Get().Add(this); }
// Goes through Find because Get would add a render system where none exists, just to take this out
// of it.
void RenderSettings::OnDisable() {
    if (RenderSystem* s = RenderSystem::Find()) s->Remove(this);
}

} // namespace engine
