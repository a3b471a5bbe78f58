/*
 * Holds two small per-frame effects, a scrolling texture and a turning rotor, which share no
 * state.
 */
#include "game/world/props/WaterMovement.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/serialize/Fields.h"

namespace game {

CONVOY_REGISTER(WaterMovement)
CONVOY_REGISTER(HeliRotatorBlades)

void WaterMovement::Reflect(engine::TypeBuilder<WaterMovement>& t) {
    t.Field("scrollSpeed", &WaterMovement::scrollSpeed);
}

void WaterMovement::Start() { rend = GetComponent<engine::Renderer>(); }

void WaterMovement::Update() {
    if (!rend) return;
    // The offset comes from the clock and not from a running sum, so missed frames cause no drift:
    // at speed 0.5 it is 5 texture lengths after 10 s.
    if (auto m = rend->material()) m->SetTextureOffset("_MainTex", {0, engine::Time::Now() * scrollSpeed});
}

void HeliRotatorBlades::Reflect(engine::TypeBuilder<HeliRotatorBlades>& t) {
    t.Field("speed_x", &HeliRotatorBlades::speed_x);
    t.Field("speed_y", &HeliRotatorBlades::speed_y);
    t.Field("speed_z", &HeliRotatorBlades::speed_z);
}

// No frame time enters here: a speed of 1 turns 60 degrees a second at 60 frames a second.
void HeliRotatorBlades::Update() { transform().Rotate({speed_x, speed_y, speed_z}); }

} // namespace game
