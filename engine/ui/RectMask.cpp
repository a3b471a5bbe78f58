/*
 * Registers the mask component and gives its object a RectTransform if it lacks one.
 */
#include "engine/ui/RectMask.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

CONVOY_REGISTER(RectMask)

void RectMask::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

} // namespace engine
