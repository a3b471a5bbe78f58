#pragma once

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace game {

// What the robbers' guns and wheels do to the player, in one place: they reach the on-foot
// player's health (ArmouredGunController).
namespace PlayerHits {

// The object robbers aim at and chase: the on-foot player's health object under the current
// player, or (the shooter riding the van has left its roster entry for the roof) the one in play;
// without one, the active object tagged "Player"; else the current player's own object.
engine::GameObject* Target();

// A robber's bullet reached `hit`, an object on one of the player's layers. False when nothing
// there takes damage.
bool Damage(engine::GameObject& hit, float amount, engine::Transform* attacker, bool melee);

// A robber's car ran the player down: dead at once, the death going through the player's own
// death (its offer of a video, then the game-over screen). False when it was down already.
bool RunOver(engine::GameObject& target, engine::Transform* attacker);

} // namespace PlayerHits
} // namespace game
