#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/serialize/ContentLibrary.h"

#include <deque>
#include <string_view>
#include <functional>
#include <string>
#include <vector>

namespace engine {
template <class S>
class RecordBuilder;
}

namespace kits::weapons {

// One kind of pooled object: its template (or, built in code, a factory) and how many may be out
// at once.
struct PoolEntry {
    std::string name;
    engine::Template prefab;
    int capacity = 30;
    std::function<engine::GameObject*()> factory; // code-built entries (tools and tests)

    static void Reflect(engine::RecordBuilder<PoolEntry>& r);
};

// The scene's pool of short-lived objects: bullet marks, shells, projectiles, effects. Spawning
// reuses an object returned earlier; when an entry already has `capacity` objects out, the one out
// longest is taken back and reused, so nothing grows however long the shooting lasts.
class ObjectPool : public engine::Behaviour {
    CONVOY_COMPONENT(ObjectPool, engine::Behaviour)
public:
    static engine::Ref<ObjectPool> instance;

    std::vector<PoolEntry> entries;

    // Adds an entry built by `factory`; returns its index.
    int AddEntry(std::string name, std::function<engine::GameObject*()> factory, int capacity);
    // The index of the entry of that name, -1 when there is none.
    int IndexOf(std::string_view name) const;

    // An active object of entry `entry` at the pose, or null (logged) for an unknown entry or a
    // template that cannot be built.
    engine::GameObject* SpawnPooledObject(int entry, engine::Vector3 position, engine::Quaternion rotation);
    // Deactivates the object and keeps it for the next spawn of its entry.
    void RecyclePooledObject(int entry, engine::GameObject* object);

    // Objects of the entry that are out now, and all it has made.
    int LiveCount(int entry) const;
    int MadeCount(int entry) const;

    void Awake() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<ObjectPool>& t);

private:
    struct Slots {
        std::deque<engine::Ref<engine::GameObject>> live; // oldest first
        std::vector<engine::Ref<engine::GameObject>> idle;
        int made = 0;
    };
    Slots& SlotsOf(int entry);
    engine::GameObject* Make(int entry);
    std::vector<Slots> slots_;
};

// Something on a pooled object that must start afresh each time it is spawned.
class Pooled {
public:
    virtual ~Pooled() = default;
    virtual void OnSpawned() {}
    virtual void OnRecycled() {}
};

} // namespace kits::weapons
