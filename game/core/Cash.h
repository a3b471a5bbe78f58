#pragma once

namespace game {

// Adds `amount` to the stored "PlayerCash" and returns the new balance. The balance saturates at the
// integer limits instead of wrapping, so repeated rewards can never turn it negative.
int AddPlayerCash(int amount);

} // namespace game
