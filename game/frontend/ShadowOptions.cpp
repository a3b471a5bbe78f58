/*
 * Keeps the player's shadow quality in the preference store and hands it to the render system.
 * Awake applies the stored value, OnEnable only redraws the highlight, and SetShadowQuality saves,
 * applies and redraws. Both start-up steps read through StoredShadowQuality, so a missing or
 * out-of-range entry ends up as high in each.
 */
#include "game/frontend/ShadowOptions.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/serialize/Fields.h"
#include "game/core/PrefKeys.h"

namespace game {

CONVOY_REGISTER(ShadowOptions)

namespace {
// Both the top of the accepted range and the fallback, so the range checks rely on High being the
// last quality.
constexpr int kHigh = static_cast<int>(engine::ShadowQuality::High);

void Apply(int quality) { engine::RenderSystem::Get().SetShadowQuality(static_cast<engine::ShadowQuality>(quality)); }
} // namespace

void ShadowOptions::Reflect(engine::TypeBuilder<ShadowOptions>& t) {
    t.Field("ShadowOptionsSelectedParent", &ShadowOptions::ShadowOptionsSelectedParent);
    t.Operation("SetShadowQuality", &ShadowOptions::SetShadowQuality);
}

int ShadowOptions::StoredShadowQuality() {
    if (!engine::Prefs::HasKey(PrefKeys::ShadowQuality)) return kHigh;
    int q = engine::Prefs::GetInt(PrefKeys::ShadowQuality);
    return q >= 0 && q <= kHigh ? q : kHigh;
}

void ShadowOptions::Awake() { Apply(StoredShadowQuality()); }

void ShadowOptions::OnEnable() { Highlight(StoredShadowQuality()); }

void ShadowOptions::SetShadowQuality(int quality) {
    if (quality < 0 || quality > kHigh) {
        engine::Log::Warning("ShadowOptions.SetShadowQuality: no quality ", quality, "; 0 to ", kHigh);
        return;
    }
    engine::Prefs::SetInt(PrefKeys::ShadowQuality, quality);
    Apply(quality);
    Highlight(quality);
}

void ShadowOptions::Highlight(int quality) {
    engine::GameObject* marks = ShadowOptionsSelectedParent;
    if (!marks) return;
    const auto& children = marks->transform().children();
    // Only the child whose index equals the quality is on: 1 lights the second mark and turns the
    // others off.
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->gameObject().SetActive(static_cast<int>(i) == quality);
}

} // namespace game
