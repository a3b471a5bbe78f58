/*
 * Decides from the archive's modification time whether it is due and calls onRefreshDue or onFresh
 * accordingly; the fetching itself is left to the callback.
 */
#include "kits/crosspromo/CrossPromotionUpdate.h"

#include "engine/core/Log.h"
#include "engine/serialize/Fields.h"

#include <chrono>

namespace kits {

CONVOY_REGISTER(CrossPromotionUpdate)

void CrossPromotionUpdate::Reflect(engine::TypeBuilder<CrossPromotionUpdate>& t) {
    t.Field("refreshDays", &CrossPromotionUpdate::refreshDays);
    t.Operation("CheckForDayUpdate", &CrossPromotionUpdate::CheckForDayUpdate);
}

bool CrossPromotionUpdate::IsDue() const {
    std::error_code ec;
    auto written = std::filesystem::last_write_time(archive, ec);
    // A time that cannot be read, as when the file does not exist, counts as due.
    if (ec) return true;
    auto age = std::filesystem::file_time_type::clock::now() - written;
    // With seven days the limit is 168 hours. A date more than a day in the future also counts as
    // due, since such a file would otherwise look fresh for too long; smaller clock differences
    // are tolerated.
    return age >= std::chrono::hours(24) * refreshDays || age < std::chrono::hours(-24);
}

void CrossPromotionUpdate::CheckForDayUpdate() {
    if (IsDue()) {
        engine::Log::Info("cross-promotion: the archive is ", refreshDays, " days old or more; fetching it again");
        if (onRefreshDue) onRefreshDue();
    } else if (onFresh) {
        onFresh();
    }
}

} // namespace kits
