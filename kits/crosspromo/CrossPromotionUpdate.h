#pragma once

#include "engine/core/Component.h"

#include <filesystem>
#include <functional>

namespace kits {

// Decides when the downloaded cross-promotion archive is old enough to fetch again, by the date it
// was written.
class CrossPromotionUpdate : public engine::Behaviour {
    CONVOY_COMPONENT(CrossPromotionUpdate, engine::Behaviour)
public:
    int refreshDays = 7;
    // The archive the check looks at, and what to do when it is due (or unreadable).
    std::filesystem::path archive;
    std::function<void()> onRefreshDue;
    // And when it is still fresh.
    std::function<void()> onFresh;

    // Calls one of the two.
    void CheckForDayUpdate();
    bool IsDue() const;

    static void Reflect(engine::TypeBuilder<CrossPromotionUpdate>& t);
};

} // namespace kits
