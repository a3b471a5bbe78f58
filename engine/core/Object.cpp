/*
 * Backs object handles with a slot table: adding reuses a freed slot or grows the table, and
 * removing bumps the slot's generation so that ids already handed out stop matching.
 */
#include "engine/core/Object.h"

namespace engine {

std::vector<ObjectRegistry::Slot>& ObjectRegistry::Slots() {
    static std::vector<Slot> slots(1); // slot 0 is never used, so a zero id is always none
    return slots;
}

std::vector<uint32_t>& ObjectRegistry::FreeList() {
    static std::vector<uint32_t> free;
    return free;
}

ObjectId ObjectRegistry::Add(Object* object) {
    auto& slots = Slots();
    auto& free = FreeList();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].object = object;
    return {index, slots[index].generation};
}

void ObjectRegistry::Remove(ObjectId id) {
    auto& slots = Slots();
    // Empty, out-of-range and stale ids are ignored, so removing the same id twice frees its slot
    // once.
    if (id.index == 0 || id.index >= slots.size() || slots[id.index].generation != id.generation) return;
    slots[id.index].object = nullptr;
    // Generation 0 is reserved for "none".
    if (++slots[id.index].generation == 0) slots[id.index].generation = 1;
    FreeList().push_back(id.index);
}

// Slot 0 is subtracted because it never holds an object.
size_t ObjectRegistry::LiveCount() { return Slots().size() - 1 - FreeList().size(); }

} // namespace engine
