#include "game/world/props/PathRestrictor.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/serialize/Fields.h"

namespace game {

CONVOY_REGISTER(PathRestrictor)
CONVOY_REGISTER(EdgeClimbTriggerActivate)

void PathRestrictor::Reflect(engine::TypeBuilder<PathRestrictor>&) {}

bool PathRestrictor::IsPlayer(const engine::GameObject& o) {
    return o.layer() == engine::Engine::Current().NameToLayer("Player");
}

void PathRestrictor::SetSolid(bool solid) {
    if (auto* c = GetComponent<engine::Collider>()) c->SetIsTrigger(!solid);
}

void PathRestrictor::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.gameObject && !IsPlayer(*collision.gameObject)) SetSolid(false);
}

// The wall closes when what went through has left its volume, not when the switch to a trigger
// ends the contact: closing then would catch it half-way and throw it back out.
void PathRestrictor::OnTriggerEnter(engine::Collider& other) {
    if (!IsPlayer(other.gameObject())) ++passing_;
}

void PathRestrictor::OnTriggerExit(engine::Collider& other) {
    if (IsPlayer(other.gameObject()) || passing_ == 0) return;
    if (--passing_ == 0) SetSolid(true);
}

void EdgeClimbTriggerActivate::Reflect(engine::TypeBuilder<EdgeClimbTriggerActivate>& t) {
    t.Field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate);
}

void EdgeClimbTriggerActivate::OnTriggerEnter(engine::Collider&) {
    if (triggerToActivate) triggerToActivate->SetEnabled(true);
}

} // namespace game
