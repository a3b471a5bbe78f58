/*
 * Keeps the shared list of map markers. Get creates the system when it is missing; Find returns
 * null instead.
 */
#include "kits/minimap/MiniMapSystem.h"

#include "kits/minimap/MiniMapItem.h"

#include <algorithm>

namespace kits::minimap {

MiniMapSystem& MiniMapSystem::Get() {
    engine::Engine& e = engine::Engine::Current();
    if (MiniMapSystem* s = e.GetSystem<MiniMapSystem>()) return *s;
    return e.AddSystem<MiniMapSystem>();
}

MiniMapSystem* MiniMapSystem::Find() {
    return engine::Engine::HasCurrent() ? engine::Engine::Current().GetSystem<MiniMapSystem>() : nullptr;
}

void MiniMapSystem::Register(MiniMapItem* item) {
    std::erase_if(items_, [](const engine::Ref<MiniMapItem>& i) { return !i; });
    // Registering again keeps the item's first place, and with it the drawing order. Entries whose
    // item has gone are swept out beforehand.
    if (std::find(items_.begin(), items_.end(), engine::Ref<MiniMapItem>(item)) == items_.end())
        items_.push_back(item);
}

void MiniMapSystem::Unregister(MiniMapItem* item) {
    std::erase_if(items_, [item](const engine::Ref<MiniMapItem>& i) { return !i || i.get() == item; });
}

} // namespace kits::minimap
