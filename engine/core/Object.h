#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

// Identifies a live engine object. The generation changes when the object dies, so an old id never
// finds a newer object that reused its slot.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
};

class Object;

// Slot table behind every handle. Objects are created and destroyed on the main thread only.
class ObjectRegistry {
public:
    static ObjectId Add(Object* object);
    static void Remove(ObjectId id);
    static Object* Find(ObjectId id) {
        auto& s = Slots();
        if (id.index >= s.size()) return nullptr;
        const Slot& slot = s[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    static size_t LiveCount();

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& Slots();
    static std::vector<uint32_t>& FreeList();
};

// Base of GameObject and Component: anything a handle can point at.
class Object {
public:
    Object() : id_(ObjectRegistry::Add(this)) {}
    virtual ~Object() { Release(); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId GetInstanceId() const { return id_; }

protected:
    // After this, every handle to the object reads as none even though the memory may live on a little.
    void Release() {
        if (id_.generation != 0) ObjectRegistry::Remove(id_);
        id_ = {};
    }

private:
    ObjectId id_;
};

// A handle to an engine object that reads as none once the object is destroyed. Use it for every
// link that may outlive its target: fields that point at other objects, singletons, callbacks.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : id_(object ? static_cast<const Object*>(object)->GetInstanceId() : ObjectId{}) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const {
        Object* o = ObjectRegistry::Find(id_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing a handle to a destroyed or missing object");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

    // Two handles are equal when they point at the same live object, or both at none.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    ObjectId id_;
};

} // namespace engine
