#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace engine {

class Component;
struct SequenceRecord;

// What a suspended sequence waits for.
enum class WaitKind { None, NextFrame, Seconds, Realtime, Until, EndOfFrame, PhysicsStep, Child };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0;   // scaled or real time, by kind
    uint64_t frame = 0; // frame in which the wait began: nothing resumes in the same frame
    std::function<bool()> predicate;
};

// A timed sequence: a coroutine owned by a component. Write one as a member returning Sequence and
// start it with Component::StartSequence; until then it does not run.
class [[nodiscard]] Sequence {
public:
    struct promise_type {
        SequenceRecord* record = nullptr;
        std::coroutine_handle<> parent; // the sequence that awaits this one, if any
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        // Awaiting another sequence runs it inside this one.
        auto await_transform(Sequence child);
        template <class A>
        A&& await_transform(A&& awaiter) {
            return std::forward<A>(awaiter);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    // Leaves the handle empty: g++ 12 may run the destructor of a co_await temporary twice when the
    // awaiting sequence is stopped, and the second run must find nothing to free.
    ~Sequence() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    bool Valid() const { return static_cast<bool>(handle_); }
    Handle handle() const { return handle_; }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// Handle to a started sequence, for stopping it. Reads as not running once it has ended.
struct SequenceHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SequenceHandle&) const = default;
};

namespace detail {
// Records the wait on the running sequence's record; defined with the scheduler.
void SetWait(Sequence::promise_type& p, WaitState wait);

template <WaitKind K>
struct SimpleWait {
    double amount = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { SetWait(h.promise(), WaitState{K, amount, 0, {}}); }
    void await_resume() const noexcept {}
};
} // namespace detail

// Scaled seconds: frozen while the time scale is 0. Zero or less resumes on the next frame.
inline detail::SimpleWait<WaitKind::Seconds> WaitSeconds(double s) { return {s}; }
// Real seconds, whatever the time scale.
inline detail::SimpleWait<WaitKind::Realtime> WaitRealtime(double s) { return {s}; }
// The next frame, after updates, even while paused.
inline detail::SimpleWait<WaitKind::NextFrame> NextFrame() { return {}; }
// The end of this frame, after rendering.
inline detail::SimpleWait<WaitKind::EndOfFrame> EndOfFrame() { return {}; }
// After the next physics step and its events.
inline detail::SimpleWait<WaitKind::PhysicsStep> NextPhysicsStep() { return {}; }

// Polled once a frame after updates. The predicate moves into the wait. Name a predicate that owns
// what it captures (a shared_ptr) before awaiting it: g++ 12 may destroy the temporaries of a
// co_await twice when the sequence is stopped while waiting there.
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(Sequence::Handle h) {
        detail::SetWait(h.promise(), WaitState{WaitKind::Until, 0, 0, std::move(predicate)});
    }
    void await_resume() const noexcept {}
};

struct ChildAwaiter {
    Sequence child;
    bool await_ready() const noexcept { return !child.Valid(); }
    std::coroutine_handle<> await_suspend(Sequence::Handle parent);
    void await_resume();
};

inline auto Sequence::promise_type::await_transform(Sequence child) { return ChildAwaiter{std::move(child)}; }

} // namespace engine
