/*
 * Times a blast's flash and camera shake from the moment its pool hands the effect out. Go notes
 * the start time, lights the flash at full strength and starts Shake if the first-person view is
 * active and near enough. Update then dims the light through FlashAt and switches it off at zero.
 */
#include "game/weapons/ExplosionEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/serialize/Fields.h"
#include "game/missions/GameController.h"
#include "kits/fps/FirstPersonCamera.h"

#include <algorithm>

namespace game {

CONVOY_REGISTER(ExplosionEffect)

void ExplosionEffect::Reflect(engine::TypeBuilder<ExplosionEffect>& t) {
    t.Field("flash", &ExplosionEffect::flash);
    t.Field("flashIntensity", &ExplosionEffect::flashIntensity);
    t.Field("flashTime", &ExplosionEffect::flashTime);
    t.Field("shakeRadius", &ExplosionEffect::shakeRadius);
    t.Field("shakeDegrees", &ExplosionEffect::shakeDegrees);
    t.Field("shakeTime", &ExplosionEffect::shakeTime);
    t.Operation("Go", &ExplosionEffect::Go);
}

float ExplosionEffect::ShakeAt(float distance) const {
    if (shakeRadius <= 0) return 0;
    // Closeness falls in a straight line and is then squared: with a radius of 30, a blast 15
    // metres away gives 0.5 and so 0.25, and from 30 metres on it gives 0.
    const float near = engine::Mathf::Clamp01(1.0f - distance / shakeRadius);
    return near * near; // a blast across the street is felt far less than one at the feet
}

float ExplosionEffect::FlashAt(float seconds) const {
    // The zero returned once flashTime is over is what makes Update switch the light off. With the
    // defaults, 0.2 s leaves half the time and so a quarter of the light: 2 of 8.
    if (flashTime <= 0 || seconds >= flashTime) return 0;
    const float left = 1.0f - std::max(seconds, 0.0f) / flashTime;
    return flashIntensity * left * left;
}

void ExplosionEffect::Go() {
    startTime_ = engine::Time::Now();
    if (engine::Light* light = flash) {
        light->intensity = flashIntensity;
        light->SetEnabled(true);
    }
    GameController* gc = GameController::instance;
    engine::GameObject* view = gc ? gc->fpsCamera.get() : nullptr;
    if (!view || !view->activeInHierarchy()) return;
    const float strength = ShakeAt(engine::Vector3::Distance(view->transform().position(), transform().position()));
    if (strength > 0) StartSequence(Shake(strength));
}

void ExplosionEffect::Update() {
    engine::Light* light = flash;
    if (!light || !light->enabled()) return;
    light->intensity = FlashAt(engine::Time::Now() - startTime_);
    if (light->intensity <= 0) light->SetEnabled(false);
}

engine::Sequence ExplosionEffect::Shake(float strength) {
    // Jolts every 1/20 s, each the other way and smaller; the camera's own recovery smooths them.
    const int jolts = std::max(1, static_cast<int>(shakeTime * 20.0f));
    for (int i = 0; i < jolts; ++i) {
        // Looked up again for each jolt, because the view can go away or be switched off during
        // the wait; the shake then ends early.
        GameController* gc = GameController::instance;
        engine::GameObject* view = gc ? gc->fpsCamera.get() : nullptr;
        auto* camera = view ? view->GetComponent<kits::fps::FirstPersonCamera>() : nullptr;
        if (!camera || !view->activeInHierarchy()) co_return;
        // With the defaults there are 12 jolts: at full strength the first is 4 degrees, the
        // second about 3.67 the other way, the last about 0.33.
        const float size = shakeDegrees * strength * (1.0f - static_cast<float>(i) / static_cast<float>(jolts));
        const float side = i % 2 == 0 ? 1.0f : -1.0f;
        camera->Kick(size * side, size * 0.6f * -side);
        co_await engine::WaitSeconds(0.05f);
    }
}

} // namespace game
