#pragma once

#include "engine/core/Engine.h"

#include <vector>

namespace kits::minimap {

class MiniMapItem;

// The items every minimap of the scene draws: those enabled and active, in the order they came.
// Added on first use.
class MiniMapSystem : public engine::EngineSystem {
public:
    static MiniMapSystem& Get();
    static MiniMapSystem* Find();

    void Register(MiniMapItem* item);
    void Unregister(MiniMapItem* item);
    const std::vector<engine::Ref<MiniMapItem>>& items() const { return items_; }

private:
    std::vector<engine::Ref<MiniMapItem>> items_;
};

} // namespace kits::minimap
