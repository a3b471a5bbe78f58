#pragma once

#include "engine/core/Component.h"

namespace engine {

// Fades and locks a whole panel: its alpha multiplies every colour below it, and it can make the
// elements below it non-interactable or let pointers pass through them.
class CanvasGroup final : public Behaviour {
    CONVOY_COMPONENT(CanvasGroup, Behaviour)
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Start afresh here instead of combining with the groups above.
    bool ignoreParentGroups = false;

    static void Reflect(TypeBuilder<CanvasGroup>& t);
};

// The combined effect of the groups above an element (and on it).
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    // Walks up from the object; cheap, for code that needs it outside the layout pass.
    static GroupState Of(const class GameObject& object);
    void Apply(const CanvasGroup& group);
};

} // namespace engine
