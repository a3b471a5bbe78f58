/*
 * Registers the object's transform with an off-screen indicator after a delay and can remove it
 * again. Enabling starts the sequence, which also fills in the indicator reference RemoveItem
 * needs; while that is null, RemoveItem does nothing.
 */
#include "game/missions/OffScreenPointerItem.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "game/missions/GameController.h"
#include "kits/indicator/OffScreenIndicator.h"

#include <algorithm>

namespace game {

CONVOY_REGISTER(OffScreenPointerItem)

void OffScreenPointerItem::Reflect(engine::TypeBuilder<OffScreenPointerItem>& t) {
    t.Field("m_OffScreenIndicator", &OffScreenPointerItem::m_OffScreenIndicator);
    t.Field("indicatorId", &OffScreenPointerItem::indicatorId);
    t.Field("delay", &OffScreenPointerItem::delay);
    t.Operation("RemoveItem", &OffScreenPointerItem::RemoveItem);
}

void OffScreenPointerItem::OnEnable() { StartSequence("Register", Register()); }

engine::Sequence OffScreenPointerItem::Register() {
    co_await engine::WaitSeconds(delay);
    // A reference that is already set skips the loop; otherwise GameController is asked again
    // every frame until it supplies one.
    while (!m_OffScreenIndicator) {
        if (GameController* gc = GameController::instance) m_OffScreenIndicator = gc->m_OffScreenIndicator;
        if (m_OffScreenIndicator) break;
        co_await engine::NextFrame();
    }
    kits::indicator::OffScreenIndicator* indicator = m_OffScreenIndicator;
    // With 4 styles an id of 9 becomes 3. The max keeps the upper bound at 0 when there are no
    // styles, since std::clamp needs a low bound not above the high one.
    const int last = std::max(0, indicator->StyleCount() - 1);
    indicator->AddIndicator(&transform(), std::clamp(indicatorId, 0, last));
}

void OffScreenPointerItem::RemoveItem() {
    if (kits::indicator::OffScreenIndicator* indicator = m_OffScreenIndicator)
        indicator->RemoveIndicator(&transform());
}

} // namespace game
