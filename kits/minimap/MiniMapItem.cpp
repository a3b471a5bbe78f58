/*
 * Registers a map marker with the shared MiniMapSystem while it is enabled; colour, shape and
 * hidden are read when the map draws.
 */
#include "kits/minimap/MiniMapItem.h"

#include "engine/serialize/Fields.h"
#include "kits/minimap/MiniMapSystem.h"

namespace kits::minimap {

CONVOY_REGISTER(MiniMapItem)

void MiniMapItem::Reflect(engine::TypeBuilder<MiniMapItem>& t) {
    t.Field("color", &MiniMapItem::color);
    t.Field("size", &MiniMapItem::size);
    t.Field("shape", &MiniMapItem::shape);
    t.Field("keepInView", &MiniMapItem::keepInView);
    t.Field("hidden", &MiniMapItem::hidden);
    t.Operation("HideItem", &MiniMapItem::HideItem);
    t.Operation("ShowItem", &MiniMapItem::ShowItem);
}

void MiniMapItem::OnEnable() { MiniMapSystem::Get().Register(this); }

void MiniMapItem::OnDisable() {
    // Find avoids creating a system just to leave it, and copes with there being no current
    // engine.
    if (MiniMapSystem* s = MiniMapSystem::Find()) s->Unregister(this);
}

} // namespace kits::minimap
