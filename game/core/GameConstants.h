#pragma once

#include <functional>

namespace game {

using GameConstantDelegates = std::function<void()>;

// The two store-page actions the menus and level screens call. The service start-up fills them;
// until then (or in a scene without it) invoking one does nothing.
struct GameConstants {
    static inline GameConstantDelegates RateUs;
    static inline GameConstantDelegates MoreAppsLink;

    static void Invoke(const GameConstantDelegates& hook) {
        if (hook) hook();
    }
};

} // namespace game
