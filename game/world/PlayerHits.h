#pragma once

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace game {

// What the robbers' guns and wheels do to the player, in one place. The on-foot player's health
// component is not in the game yet: until it is, hits reach whatever answers "ApplyDamage" on the
// object hit, so each call below is the one line to change when it lands.
namespace PlayerHits {

// The object robbers aim at and chase: the first-person player object the scene's first-person
// camera belongs to, else the current player's own (the vans). None without a player.
engine::GameObject* Target();

// A robber's bullet reached `hit`, an object on one of the player's layers.
void Damage(engine::GameObject& hit, float amount, engine::Transform* attacker, bool melee);

// A robber's car ran the player down: the hit that takes all that is left.
void RunOver(engine::GameObject& target, engine::Transform* attacker);

} // namespace PlayerHits
} // namespace game
