#pragma once

// Objects of one type carved from blocks of slots, so that bodies made one after another sit side by
// side in memory, as they would in an array, instead of among everything else allocated between
// them. Freed slots are reused first.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace engine::detail {

template <class T, size_t kPerBlock = 128>
class SlotPool {
public:
    struct Deleter {
        SlotPool* pool = nullptr;
        void operator()(T* t) const { pool->Free(t); }
    };
    using Ptr = std::unique_ptr<T, Deleter>;

    SlotPool() = default;
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    template <class... Args>
    Ptr Make(Args&&... args) {
        Slot* s = free_;
        if (!s) {
            blocks_.push_back(std::make_unique<Slot[]>(kPerBlock));
            Slot* block = blocks_.back().get();
            for (size_t i = kPerBlock; i-- > 0;) {
                block[i].next = free_;
                free_ = &block[i];
            }
            s = free_;
        }
        free_ = s->next;
        try {
            return Ptr(new (s->bytes) T(std::forward<Args>(args)...), Deleter{this});
        } catch (...) {
            s->next = free_;
            free_ = s;
            throw;
        }
    }

private:
    union Slot {
        Slot* next;
        alignas(T) unsigned char bytes[sizeof(T)];
    };

    void Free(T* t) {
        t->~T();
        Slot* s = reinterpret_cast<Slot*>(t);
        s->next = free_;
        free_ = s;
    }

    std::vector<std::unique_ptr<Slot[]>> blocks_;
    Slot* free_ = nullptr;
};

} // namespace engine::detail
