/*
 * Applies a cash change as one read, add, clamp and write; a negative amount lowers the balance,
 * which may go below zero.
 */
#include "game/core/Cash.h"

#include "engine/platform/Prefs.h"
#include "game/core/PrefKeys.h"

#include <limits>

namespace game {

int AddPlayerCash(int amount) {
    // Summed in a wider type so that 2147483647 + 1 reaches the clamp without overflowing.
    long long sum = static_cast<long long>(engine::Prefs::GetInt(PrefKeys::PlayerCash)) + amount;
    if (sum > std::numeric_limits<int>::max()) sum = std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) sum = std::numeric_limits<int>::min();
    int cash = static_cast<int>(sum);
    engine::Prefs::SetInt(PrefKeys::PlayerCash, cash);
    return cash;
}

} // namespace game
