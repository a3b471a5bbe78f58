/*
 * Turns the chosen object, or its own when none is set, by speed on each Update; frame time is not
 * counted, so more frames mean faster spinning.
 */
#include "game/frontend/LoadingWheel.h"

#include "engine/serialize/Fields.h"

namespace game {

CONVOY_REGISTER(LoadingWheel)

void LoadingWheel::Reflect(engine::TypeBuilder<LoadingWheel>& t) {
    t.Field("loadingWheel", &LoadingWheel::loadingWheel);
    t.Field("speed", &LoadingWheel::speed);
}

void LoadingWheel::Update() {
    engine::GameObject* wheel = loadingWheel ? loadingWheel.get() : &gameObject();
    wheel->transform().Rotate(engine::Vector3{0.0f, 0.0f, speed});
}

} // namespace game
