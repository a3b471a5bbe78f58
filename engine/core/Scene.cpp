/*
 * Unlists a root without deleting it; later roots keep their order.
 */
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

void Scene::RemoveRoot(GameObject* o) {
    auto it = std::find(roots_.begin(), roots_.end(), o);
    // A non-root is ignored; erasing end() would be undefined.
    if (it != roots_.end()) roots_.erase(it);
}

} // namespace engine
