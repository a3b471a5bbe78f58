/*
 * Swaps a scene's lighting for another set while the component is enabled and puts the old one
 * back afterwards. OnEnable copies the current render settings and sun into day_ before
 * overwriting them, then lights the lamps and head lights; OnDisable writes the copy back, puts
 * those lights out and clears it. The two flags in day_ record which halves were really copied, so
 * a half that was not found on enabling is not restored from defaults.
 */
#include "game/world/TimeOfDay.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/serialize/Fields.h"
#include "game/world/LightsController.h"

namespace game {

CONVOY_REGISTER(TimeOfDay)

void TimeOfDay::Reflect(engine::TypeBuilder<TimeOfDay>& t) {
    t.Field("m_sun", &TimeOfDay::m_sun);
    t.Field("skyTopColor", &TimeOfDay::skyTopColor);
    t.Field("skyHorizonColor", &TimeOfDay::skyHorizonColor);
    t.Field("skyBottomColor", &TimeOfDay::skyBottomColor);
    t.Field("ambientLight", &TimeOfDay::ambientLight);
    t.Field("fogColor", &TimeOfDay::fogColor);
    t.Field("fogStartDistance", &TimeOfDay::fogStartDistance);
    t.Field("fogEndDistance", &TimeOfDay::fogEndDistance);
    t.Field("exposure", &TimeOfDay::exposure);
    t.Field("sunColor", &TimeOfDay::sunColor);
    t.Field("sunIntensity", &TimeOfDay::sunIntensity);
    t.Field("sunRotation", &TimeOfDay::sunRotation);
    t.Field("headLightsOn", &TimeOfDay::headLightsOn);
    t.Field("lampName", &TimeOfDay::lampName);
    t.Field("lampIntensity", &TimeOfDay::lampIntensity);
}

namespace {
// A given object is final: if it has no Light the result is null, with no search for another. The
// search for a directional light runs just when no object was given.
engine::Light* SunOf(engine::GameObject* given) {
    if (given) return given->GetComponent<engine::Light>();
    for (engine::Light* l : engine::RenderSystem::Get().lights())
        if (l->type == engine::LightType::Directional) return l;
    return nullptr;
}
} // namespace

void TimeOfDay::OnEnable() {
    engine::RenderSettings* s = engine::RenderSettings::Current();
    engine::Light* sun = SunOf(m_sun);
    // Starts from a blank copy, so both flags are false until their half has been saved.
    day_ = {};
    if (s) {
        // The old values have to be read before the assignments below replace them, or OnDisable
        // would bring back the dusk values.
        day_.saved = true;
        day_.top = s->skyTopColor;
        day_.horizon = s->skyHorizonColor;
        day_.bottom = s->skyBottomColor;
        day_.ambient = s->ambientLight;
        day_.fog = s->fogColor;
        day_.fogOn = s->fog;
        day_.fogStart = s->fogStartDistance;
        day_.fogEnd = s->fogEndDistance;
        day_.exposure = s->exposure;
        s->skyTopColor = skyTopColor;
        s->skyHorizonColor = skyHorizonColor;
        s->skyBottomColor = skyBottomColor;
        s->ambientLight = ambientLight;
        // Fog is forced on whatever the scene had; its former switch sits in fogOn and returns
        // with the rest.
        s->fog = true;
        s->fogColor = fogColor;
        s->fogStartDistance = fogStartDistance;
        s->fogEndDistance = fogEndDistance;
        s->exposure = exposure;
    }
    if (sun) {
        day_.sunSaved = true;
        day_.sunColor = sun->color;
        day_.sunIntensity = sun->intensity;
        // The old rotation is kept as a quaternion, so it goes back as it was without a round trip
        // through angles.
        day_.sunRotation = sun->transform().rotation();
        sun->color = sunColor;
        sun->intensity = sunIntensity;
        sun->transform().SetRotation(engine::Quaternion::Euler(sunRotation));
    }
    SetLamps(true);
    if (headLightsOn)
        for (LightsController* lights : engine::FindObjectsOfType<LightsController>(true))
            lights->SwitchHeadLights(true);
}

void TimeOfDay::OnDisable() {
    // Settings that appeared after OnEnable have no saved copy and are left alone.
    if (engine::RenderSettings* s = engine::RenderSettings::Current(); s && day_.saved) {
        s->skyTopColor = day_.top;
        s->skyHorizonColor = day_.horizon;
        s->skyBottomColor = day_.bottom;
        s->ambientLight = day_.ambient;
        s->fog = day_.fogOn;
        s->fogColor = day_.fog;
        s->fogStartDistance = day_.fogStart;
        s->fogEndDistance = day_.fogEnd;
        s->exposure = day_.exposure;
    }
    // The sun is looked up again here instead of being remembered, by the same rule as in
    // OnEnable.
    if (engine::Light* sun = SunOf(m_sun); sun && day_.sunSaved) {
        sun->color = day_.sunColor;
        sun->intensity = day_.sunIntensity;
        sun->transform().SetRotation(day_.sunRotation);
    }
    SetLamps(false);
    // Uses the same flag as OnEnable, so a level that leaves head lights alone does not switch
    // them off when it ends.
    if (headLightsOn)
        for (LightsController* lights : engine::FindObjectsOfType<LightsController>(true))
            lights->SwitchHeadLights(false);
    day_ = {};
}

// Finds lamps by exact object name at each call. Their earlier intensity is not saved: with the
// defaults a lamp goes to 1.8 when lit and to 0 when unlit, whatever it had before.
void TimeOfDay::SetLamps(bool lit) {
    for (engine::Light* lamp : engine::FindObjectsOfType<engine::Light>(true))
        if (lamp->gameObject().name() == lampName) lamp->intensity = lit ? lampIntensity : 0.0f;
}

} // namespace game
