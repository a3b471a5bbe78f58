#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventBinding.h"

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
template <class... A>
struct CarriedKind {
    static constexpr ArgKind kind = ArgKind::None;
};
template <class A>
struct CarriedKind<A> {
    static constexpr ArgKind kind = ArgTraits<A>::kind;
};
} // namespace detail

// A UI event: the bindings authored in content, then the listeners code adds, called in that order.
// UIEvent<> for clicks, UIEvent<float> for a slider's value, UIEvent<bool> for a toggle.
template <class... A>
class UIEvent {
    static_assert(sizeof...(A) <= 1, "a UI event carries at most one value");

public:
    using Listener = std::function<void(A...)>;
    static constexpr ArgKind Carried = detail::CarriedKind<A...>::kind;

    UIEvent() = default;
    // The owner and the field name appear in the log when a binding cannot be called.
    UIEvent(const Component* owner, const char* name) : owner_(owner), name_(name) {}
    UIEvent(const UIEvent&) = delete;
    UIEvent& operator=(const UIEvent&) = delete;

    int AddListener(Listener listener) {
        listeners_.push_back({nextId_, std::move(listener)});
        return nextId_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& e) { return e.first == id; });
    }
    // Code listeners only; the authored bindings stay, as they belong to the content.
    void RemoveAllListeners() { listeners_.clear(); }
    int ListenerCount() const { return static_cast<int>(listeners_.size()); }

    void Invoke(A... args) const {
        Value carried = MakeCarried(args...);
        std::string where;
        // Copies, both taken before anything runs: a binding or listener may add or remove listeners,
        // or rebind the event (a button that hides itself still runs the listeners it had).
        auto bindings = this->bindings;
        auto listeners = listeners_;
        for (const EventBinding& b : bindings) {
            if (where.empty()) where = Where();
            b.Call(carried, where);
        }
        for (auto& [id, fn] : listeners)
            if (fn) fn(args...);
    }

    std::vector<EventBinding> bindings;

private:
    static Value MakeCarried() { return {}; }
    template <class V>
    static Value MakeCarried(V v) {
        return Value(v);
    }
    std::string Where() const {
        std::string w = name_ ? name_ : "event";
        if (owner_) w = "'" + owner_->GetType().name + "." + w + "' on '" + owner_->gameObject().Path() + "'";
        return w;
    }

    const Component* owner_ = nullptr;
    const char* name_ = nullptr;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

} // namespace engine
