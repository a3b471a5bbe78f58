/*
 * Lends out scene objects by entry index and takes them back for reuse. A spawn tries the entry's
 * idle list first, then builds a new object while fewer than capacity are live, and otherwise
 * takes over the one at the front of the live queue; a recycle moves the object from live to idle.
 * The slots run parallel to the entries by index and grow on demand, so entries may be appended at
 * run time but not reordered or removed.
 */
#include "kits/weapons/ObjectPool.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serialize/Fields.h"
#include "engine/serialize/Template.h"

#include <algorithm>

namespace kits::weapons {

CONVOY_REGISTER(ObjectPool)

engine::Ref<ObjectPool> ObjectPool::instance;

// The factory is left out because it is a code callback, set only in code.
void PoolEntry::Reflect(engine::RecordBuilder<PoolEntry>& r) {
    r.Field("name", &PoolEntry::name);
    r.Field("prefab", &PoolEntry::prefab);
    r.Field("capacity", &PoolEntry::capacity);
}

void ObjectPool::Reflect(engine::TypeBuilder<ObjectPool>& t) { t.Field("entries", &ObjectPool::entries); }

void ObjectPool::Awake() {
    if (instance && instance.get() != this)
        engine::Log::Warning("ObjectPool: a second pool in the scene; the newest serves");
    instance = this;
    // A capacity of 0 would send the first spawn to the front of an empty live queue.
    for (PoolEntry& e : entries)
        if (e.capacity < 1) {
            engine::Log::Error("ObjectPool: entry '", e.name, "' has capacity ", e.capacity, "; using 1");
            e.capacity = 1;
        }
}

// An older pool that dies must not clear the reference to the newer one that replaced it.
void ObjectPool::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

int ObjectPool::AddEntry(std::string name, std::function<engine::GameObject*()> factory, int capacity) {
    PoolEntry e;
    e.name = std::move(name);
    e.factory = std::move(factory);
    e.capacity = std::max(1, capacity);
    entries.push_back(std::move(e));
    return static_cast<int>(entries.size()) - 1;
}

// With duplicate names the first entry wins.
int ObjectPool::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name) return static_cast<int>(i);
    return -1;
}

// The index must be range-checked by the caller. Growing may move the slots, so a reference from
// here lasts only until the next growth.
ObjectPool::Slots& ObjectPool::SlotsOf(int entry) {
    if (slots_.size() < entries.size()) slots_.resize(entries.size());
    return slots_[static_cast<size_t>(entry)];
}

// A factory takes precedence over a prefab; with neither, the result is null and nothing is
// counted.
engine::GameObject* ObjectPool::Make(int entry) {
    PoolEntry& e = entries[static_cast<size_t>(entry)];
    engine::GameObject* o = nullptr;
    if (e.factory)
        o = e.factory();
    else if (e.prefab)
        o = engine::Instantiate(e.prefab, &transform());
    if (o) {
        o->transform().SetParent(&transform(), false);
        ++SlotsOf(entry).made;
    }
    return o;
}

engine::GameObject* ObjectPool::SpawnPooledObject(int entry, engine::Vector3 position, engine::Quaternion rotation) {
    if (entry < 0 || entry >= static_cast<int>(entries.size())) {
        engine::Log::Error("ObjectPool: no entry ", entry, " (the pool has ", entries.size(), ")");
        return nullptr;
    }
    Slots& s = SlotsOf(entry);
    // Drop objects destroyed behind the pool's back.
    std::erase_if(s.live, [](const engine::Ref<engine::GameObject>& r) { return !r; });
    // Both lists are pruned before the choice below, which reads their ends and compares the live
    // count with capacity.
    std::erase_if(s.idle, [](const engine::Ref<engine::GameObject>& r) { return !r; });

    engine::GameObject* o = nullptr;
    if (!s.idle.empty()) {
        o = s.idle.back().get();
        s.idle.pop_back();
    } else if (static_cast<int>(s.live.size()) >= entries[static_cast<size_t>(entry)].capacity) {
        // With capacity 30 and 30 objects live, the 31st spawn ends up here and reuses the first.
        o = s.live.front().get();
        s.live.pop_front();
        for (Pooled* p : o->GetComponentsInChildren<Pooled>(true))
            p->OnRecycled();
        o->SetActive(false);
    } else {
        o = Make(entry);
        if (!o) {
            engine::Log::Error("ObjectPool: entry '", entries[static_cast<size_t>(entry)].name,
                               "' could not be built");
            return nullptr;
        }
    }
    // Switched off while it is moved, so the object becomes active only at its new pose; OnSpawned
    // follows once it is active.
    o->SetActive(false);
    o->transform().SetParent(nullptr, false);
    o->transform().SetPositionAndRotation(position, rotation);
    // Joining at the back keeps the queue in spawn order, which the takeover above depends on.
    s.live.push_back(o);
    o->SetActive(true);
    for (Pooled* p : o->GetComponentsInChildren<Pooled>(true))
        p->OnSpawned();
    return o;
}

void ObjectPool::RecyclePooledObject(int entry, engine::GameObject* object) {
    if (!object) return;
    if (entry < 0 || entry >= static_cast<int>(entries.size())) {
        engine::Log::Error("ObjectPool: recycling into unknown entry ", entry);
        object->SetActive(false);
        return;
    }
    Slots& s = SlotsOf(entry);
    // Only a live object is accepted: a second return would put it in the idle list twice, and two
    // spawns would then share it.
    auto it = std::find_if(s.live.begin(), s.live.end(),
                           [&](const engine::Ref<engine::GameObject>& r) { return r.get() == object; });
    if (it == s.live.end()) return; // already back, or never out
    s.live.erase(it);
    for (Pooled* p : object->GetComponentsInChildren<Pooled>(true))
        p->OnRecycled();
    object->SetActive(false);
    object->transform().SetParent(&transform(), false);
    s.idle.push_back(object);
}

// Checked against the slots, not the entries, so an entry that has never been spawned reports 0.
int ObjectPool::LiveCount(int entry) const {
    if (entry < 0 || entry >= static_cast<int>(slots_.size())) return 0;
    int n = 0;
    for (const auto& r : slots_[static_cast<size_t>(entry)].live)
        if (r) ++n;
    return n;
}

int ObjectPool::MadeCount(int entry) const {
    if (entry < 0 || entry >= static_cast<int>(slots_.size())) return 0;
    return slots_[static_cast<size_t>(entry)].made;
}

} // namespace kits::weapons
