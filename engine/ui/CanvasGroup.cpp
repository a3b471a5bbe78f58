/*
 * Folds the enabled groups on an object and its ancestors into one GroupState, gathering them on
 * the way up and applying them from the root down.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"

#include <cmath>
#include <vector>

namespace engine {

CONVOY_REGISTER(CanvasGroup)

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

void GroupState::Apply(const CanvasGroup& group) {
    if (group.ignoreParentGroups) *this = {};
    // A non-finite alpha counts as 1. Nested groups multiply: 0.5 inside 0.5 gives 0.25.
    float a = std::isfinite(group.alpha) ? Mathf::Clamp01(group.alpha) : 1.0f;
    alpha *= a;
    interactable = interactable && group.interactable;
    blocksRaycasts = blocksRaycasts && group.blocksRaycasts;
}

GroupState GroupState::Of(const GameObject& object) {
    std::vector<const CanvasGroup*> chain;
    for (const GameObject* o = &object; o;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        for (const CanvasGroup* g : o->GetComponents<CanvasGroup>())
            if (g->enabled()) chain.push_back(g);
    GroupState s;
    // The chain was gathered nearest first. Applying it in reverse lets ignoreParentGroups discard
    // what came from above and still combine with groups below.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        s.Apply(**it);
    return s;
}

} // namespace engine
