/*
 * Spreads the crosshair's four ticks to match how far the weapon in hand may stray. Each frame
 * Update turns the weapon's spread into a target distance through GapFor, eases gap_ toward it and
 * places the ticks.
 */
#include "game/weapons/CrosshairSpread.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/RectTransform.h"
#include "game/weapons/ArmouredWeaponBehaviour.h"
#include "game/weapons/PlayerWeapons.h"

#include <algorithm>
#include <cmath>

namespace game {

CONVOY_REGISTER(CrosshairSpread)

void CrosshairSpread::Reflect(engine::TypeBuilder<CrosshairSpread>& t) {
    t.Field("restGap", &CrosshairSpread::restGap);
    t.Field("maxGap", &CrosshairSpread::maxGap);
    t.Field("unitsPerSpread", &CrosshairSpread::unitsPerSpread);
    t.Field("followRate", &CrosshairSpread::followRate);
    t.Field("m_weapons", &CrosshairSpread::m_weapons);
}

float CrosshairSpread::GapFor(float spread) const {
    // A spread that is not a number (bad content) shows as none rather than moving the ticks away.
    if (!std::isfinite(spread)) spread = 0.0f;
    // std::clamp needs ordered bounds, so a maxGap below restGap gives way to restGap. With the
    // defaults a spread of 0.05 gives 13 + 23.5 = 36.5, and 0.2 gives 107, cut to 90.
    const float top = std::max(restGap, maxGap);
    return std::clamp(restGap + std::max(spread, 0.0f) * unitsPerSpread, restGap, top);
}

void CrosshairSpread::Update() {
    if (!m_weapons) m_weapons = engine::FindObjectOfType<PlayerWeapons>();
    const PlayerWeapons* weapons = m_weapons;
    const ArmouredWeaponBehaviour* weapon = weapons ? weapons->current() : nullptr;
    const float target = GapFor(weapon && !weapon->unarmed ? weapon->SpreadNow() : 0.0f);
    // A negative gap_ means nothing is placed yet, so the first frame jumps straight to the
    // target.
    if (gap_ < 0.0f) gap_ = target;
    // Unscaled time keeps the ticks moving at the same pace in slow motion. The cap at 1 stops a
    // long frame from carrying them past the target.
    const float share = std::clamp(followRate * engine::Time::UnscaledDeltaTime(), 0.0f, 1.0f);
    gap_ += (target - gap_) * share;
    struct Tick {
        const char* name;
        engine::Vector2 way;
    };
    for (Tick t : {Tick{"Top", {0, 1}}, Tick{"Bottom", {0, -1}}, Tick{"Left", {-1, 0}}, Tick{"Right", {1, 0}}})
        if (engine::Transform* child = transform().Find(t.name))
            if (auto* rect = child->gameObject().GetComponent<engine::RectTransform>())
                rect->SetAnchoredPosition(t.way * gap_);
}

} // namespace game
