/*
 * Turns its own object about the y axis by speed on each Update, without scaling by frame time.
 */
#include "game/frontend/RotateVehicles.h"

#include "engine/serialize/Fields.h"

namespace game {

CONVOY_REGISTER(RotateVehicles)

void RotateVehicles::Reflect(engine::TypeBuilder<RotateVehicles>& t) {
    t.Field("speed", &RotateVehicles::speed);
}

void RotateVehicles::Update() { transform().Rotate(engine::Vector3{0.0f, speed, 0.0f}); }

} // namespace game
