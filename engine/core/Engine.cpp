/*
 * Runs the object model frame by frame: Tick advances the clock, starts components, steps physics,
 * runs the update hooks, resumes sequences and delayed calls, then frees the dead and switches
 * scenes. Objects live in objects_, while the hook, start, invocation and sequence lists hold raw
 * pointers to their components. Destruction therefore has two stages: DestroyNow and
 * DestroyComponentNow run the hooks and mark, and ProcessDestroys later clears those lists and
 * frees. Hooks may call back into the engine during a walk, so many loops go by index, use a copy
 * or only set flags.
 */
#include "engine/core/Engine.h"

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cassert>
#include <chrono>

namespace engine {

// One started sequence. It sits behind a unique_ptr, so the record pointers in the promises stay
// valid when sequences_ grows. root is the coroutine that was started; leaf is the innermost
// child, the one to resume. Finished records stay listed until a sweep, because a loop may be
// walking the list.
struct SequenceRecord {
    uint64_t id = 0;
    Component* host = nullptr;
    std::string name;
    Sequence::Handle root;
    std::coroutine_handle<> leaf;
    WaitState wait;
    bool running = false;
    bool finished = false;
    bool stopRequested = false;
};

namespace {
Engine* g_current = nullptr;
// Steps run so far, stamped on PhysicsStep waits to tell which steps came after the wait began.
uint64_t g_physicsSteps = 0;
constexpr int kMaxPhysicsStepsPerFrame = 8;
// Absorbs rounding in summed times, so a wait due at 0.3 is not put off a frame by a clock reading
// 0.29999999.
constexpr double kTimeEpsilon = 1e-7;

void LogActivation(GameObject& o, bool active) {
    if (o.logActivation) EventLog::Write("active " + o.Path() + " = " + (active ? "true" : "false"));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Sequences

void detail::SetWait(Sequence::promise_type& p, WaitState wait) {
    // Turns the relative wait into an absolute one on the record. Seconds use the scaled clock and
    // Realtime the unscaled one: 2 seconds asked for at time 10.5 are due at 12.5. The frame stamp
    // keeps the after-update pass from ending a wait in the frame it began in.
    Engine& e = Engine::Current();
    const Engine::Clock& c = e.clock_;
    wait.frame = c.frameCount;
    switch (wait.kind) {
    case WaitKind::Seconds:
        if (wait.until <= 0.0)
            wait.kind = WaitKind::NextFrame;
        else
            wait.until += c.time;
        break;
    case WaitKind::Realtime:
        wait.until += c.unscaledTime;
        break;
    case WaitKind::PhysicsStep:
        // Here frame holds a step number instead. A wait made in FixedUpdate after 4 counted steps
        // stores 4 and ends in that same step, once the counter reads 5; one made while resuming
        // at 5 ends at 6.
        wait.frame = g_physicsSteps;
        break;
    default:
        break;
    }
    assert(p.record && "a sequence waited without being started by a component");
    p.record->wait = std::move(wait);
}

// A finished child hands control straight to its parent, which becomes the leaf again. A finished
// root has no parent, so the no-op coroutine returns control to Resume.
std::coroutine_handle<>
Sequence::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        p.record->leaf = p.parent;
        return p.parent;
    }
    return std::noop_coroutine();
}

// The child shares its parent's record, so waits made inside it land where ResumeWaiting looks,
// and it becomes the leaf. Returning its handle starts it at once.
std::coroutine_handle<> ChildAwaiter::await_suspend(Sequence::Handle parent) {
    Sequence::Handle h = child.handle();
    h.promise().record = parent.promise().record;
    h.promise().parent = parent;
    parent.promise().record->leaf = h;
    return h;
}

void ChildAwaiter::await_resume() {
    // A child's exception surfaces at the parent's co_await, where it can be caught; one that
    // reaches the root is logged by Resume.
    if (auto error = child.handle().promise().error) std::rethrow_exception(error);
}

void detail::StartNamedSequence(Component& host, const std::string& name, Sequence seq) {
    host.StartSequence(name, std::move(seq));
}

// An invalid sequence gives an empty handle without a log line, unlike an inactive or destroyed
// host. The record must be listed and counted before Resume, since the body may wait or stop its
// host's sequences straight away.
SequenceHandle Engine::Start(Component* host, std::string name, Sequence sequence) {
    if (!sequence.Valid()) return {};
    if (host->destroyed_ || !host->gameObject().activeInHierarchy()) {
        Log::Warning("sequence '", name.empty() ? "(unnamed)" : name, "' not started: '",
                     host->gameObject().Path(), "' is not active");
        return {};
    }
    auto rec = std::make_unique<SequenceRecord>();
    rec->id = nextSequenceId_++;
    rec->host = host;
    rec->name = std::move(name);
    rec->root = sequence.Release();
    rec->leaf = rec->root;
    rec->root.promise().record = rec.get();
    SequenceRecord& r = *rec;
    sequences_.push_back(std::move(rec));
    ++host->liveSequences_;
    Resume(r);
    return {r.id};
}

void Engine::Resume(SequenceRecord& r) {
    // Cleared first, because the code about to run sets the next wait itself.
    r.wait = {};
    r.running = true;
    r.leaf.resume();
    r.running = false;
    bool done = r.root.done();
    if (done) {
        // The error is logged and ends this sequence alone; the frame goes on.
        if (auto error = r.root.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& ex) {
                Log::Error("sequence '", r.name, "' on '", r.host->gameObject().Path(),
                           "' failed: ", ex.what());
            } catch (...) {
                Log::Error("sequence '", r.name, "' on '", r.host->gameObject().Path(), "' failed");
            }
        }
    }
    if (done || r.stopRequested) StopRecord(r);
}

void Engine::StopRecord(SequenceRecord& r) {
    if (r.finished) return;
    // A coroutine must not be destroyed while it runs, as when a body stops itself. The request is
    // kept, and Resume comes back here once running is cleared.
    if (r.running) {
        r.stopRequested = true;
        return;
    }
    r.finished = true;
    r.root.destroy();
    r.root = {};
    r.leaf = {};
    --r.host->liveSequences_;
}

void Engine::StopSequences(Component* host) {
    if (host->liveSequences_ == 0) return;
    for (auto& r : sequences_)
        if (r->host == host && !r->finished) StopRecord(*r);
}

// Resumes a waiting sequence at most once per pass. The size is taken up front, so sequences
// started meanwhile are left out; Start has already run them to their first wait.
void Engine::ResumeWaiting(WaitKind pass) {
    const uint64_t frame = clock_.frameCount;
    const size_t n = sequences_.size();
    for (size_t i = 0; i < n; ++i) {
        SequenceRecord& r = *sequences_[i];
        if (r.finished || r.running) continue;
        const WaitState& w = r.wait;
        bool ready = false;
        if (pass == WaitKind::NextFrame) {
            // The after-update pass serves every frame-based wait.
            if (w.frame >= frame) continue;
            switch (w.kind) {
            case WaitKind::NextFrame:
                ready = true;
                break;
            case WaitKind::Seconds:
                ready = clock_.time + kTimeEpsilon >= w.until;
                break;
            case WaitKind::Realtime:
                ready = clock_.unscaledTime + kTimeEpsilon >= w.until;
                break;
            case WaitKind::Until:
                // An empty predicate counts as already true.
                ready = !w.predicate || w.predicate();
                break;
            default:
                break;
            }
        } else if (pass == WaitKind::EndOfFrame) {
            ready = w.kind == WaitKind::EndOfFrame;
        } else if (pass == WaitKind::PhysicsStep) {
            ready = w.kind == WaitKind::PhysicsStep && w.frame < g_physicsSteps;
        }
        if (ready) Resume(r);
    }
}

void Component::StopSequence(SequenceHandle handle) {
    if (!handle) return;
    for (auto& r : Engine::Current().sequences_)
        if (r->id == handle.id && r->host == this) Engine::Current().StopRecord(*r);
}

void Component::StopSequence(const std::string& name) {
    if (liveSequences_ == 0) return;
    for (auto& r : Engine::Current().sequences_)
        if (r->host == this && !r->finished && r->name == name) Engine::Current().StopRecord(*r);
}

void Component::StopAllSequences() { Engine::Current().StopSequences(this); }

// A stop requested from inside the running body counts at once, though the coroutine is destroyed
// later.
bool Component::IsRunning(SequenceHandle handle) const {
    if (!handle || liveSequences_ == 0) return false;
    for (auto& r : Engine::Current().sequences_)
        if (r->id == handle.id) return !r->finished && !r->stopRequested;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Delayed calls

bool Component::Invoke(const std::string& operation, float delay) {
    // A rate that is not above 0 marks a call that happens once.
    return InvokeRepeating(operation, delay, -1.0f);
}

bool Component::InvokeRepeating(const std::string& operation, float delay, float rate) {
    const OperationInfo* op = type_->FindOperation(operation, Value{});
    if (!op || op->arg != ArgKind::None) {
        Log::Error("Invoke: '", type_->name, "' on '", owner_->Path(), "' has no operation '", operation,
                   "' without arguments");
        return false;
    }
    if (rate == 0.0f) {
        Log::Error("InvokeRepeating: '", operation, "' on '", owner_->Path(),
                   "' needs a rate above 0; calling it once");
        rate = -1.0f;
    }
    Engine& e = Engine::Current();
    // The frame stamp keeps a call without delay from running in the frame that scheduled it. A
    // negative delay counts as 0; at time 4.0 a delay of 1.5 is due at 5.5.
    e.invocations_.push_back({this, op, e.clock_.time + std::max(0.0f, delay), rate, e.clock_.frameCount});
    return true;
}

// Entries are only flagged, because RunInvocations may be in the middle of the list; it erases
// them after its walk.
void Component::CancelInvoke(const std::string& operation) {
    for (auto& inv : Engine::Current().invocations_)
        if (inv.host == this && inv.op->name == operation) inv.cancelled = true;
}

void Component::CancelInvoke() {
    for (auto& inv : Engine::Current().invocations_)
        if (inv.host == this) inv.cancelled = true;
}

bool Component::IsInvoking(const std::string& operation) const {
    for (const auto& inv : Engine::Current().invocations_)
        if (inv.host == this && !inv.cancelled && inv.op->name == operation) return true;
    return false;
}

bool Component::IsInvoking() const {
    for (const auto& inv : Engine::Current().invocations_)
        if (inv.host == this && !inv.cancelled) return true;
    return false;
}

void Engine::RunInvocations() {
    const size_t n = invocations_.size();
    for (size_t i = 0; i < n; ++i) {
        // The vector may grow while a call runs: index, and copy what the call needs.
        Invocation& inv = invocations_[i];
        if (inv.cancelled || inv.host->destroyed_ || inv.frame >= clock_.frameCount) continue;
        if (clock_.time + kTimeEpsilon < inv.due) continue;
        Component* host = inv.host;
        const OperationInfo* op = inv.op;
        if (inv.rate > 0) {
            // due moves on from the old due time, not from now, so the rhythm does not drift. With
            // due 1.0, rate 0.25 and a frame at 1.6, one call runs and due becomes 1.25; the
            // backlog is worked off one call per frame.
            inv.due += inv.rate;
            inv.frame = clock_.frameCount;
        } else {
            // Flagged before the call, so IsInvoking no longer counts this entry and the operation
            // may schedule itself again.
            inv.cancelled = true;
        }
        op->call(*host, Value{});
    }
    std::erase_if(invocations_, [](const Invocation& inv) { return inv.cancelled; });
}

// ---------------------------------------------------------------------------------------------
// Engine

Engine::Engine()
    : activeScene_(std::make_unique<Scene>("Untitled", 0)),
      persistentScene_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
    assert(!g_current && "only one engine may run at a time");
    g_current = this;
    layerNames_.resize(32);
    layerNames_[0] = "Default";
    layerNames_[1] = "TransparentFX";
    layerNames_[2] = "Ignore Raycast";
    layerNames_[4] = "Water";
    layerNames_[5] = "UI";
}

Engine::~Engine() {
    // The loading thread uses the scene source and writes members of this engine, so it has to end
    // before the teardown.
    if (asyncThread_.joinable()) asyncThread_.join();
    unloading_ = true;
    for (Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
        // A copy, because DestroyNow takes each root out of roots_.
        auto roots = scene->roots_;
        for (GameObject* o : roots)
            DestroyNow(o);
    }
    // Systems go first: components they still point at are gone, and their own teardown must not
    // run hooks.
    systems_.clear();
    sequences_.clear();
    objects_.clear();
    // Cleared last, since OnDestroy hooks above may still call Engine::Current().
    g_current = nullptr;
}

Engine& Engine::Current() {
    assert(g_current && "no engine is running");
    return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::SetLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) layerNames_[static_cast<size_t>(layer)] = std::move(name);
}

// An out-of-range layer gives an empty string; being static, it keeps the returned reference
// valid.
const std::string& Engine::LayerToName(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < 32 ? layerNames_[static_cast<size_t>(layer)] : none;
}

// Unnamed layers are stored as empty strings, so an empty name is refused; otherwise it would
// match the first unnamed slot. No match gives -1.
int Engine::NameToLayer(std::string_view name) const {
    for (size_t i = 0; i < layerNames_.size(); ++i)
        if (!name.empty() && layerNames_[i] == name) return static_cast<int>(i);
    return -1;
}

// Without an explicit scene the object joins its parent's scene, or the active one if it has no
// parent. objects_ owns it and the caller gets a plain pointer. Only parentless objects become
// scene roots; the others are reached through their parent's children.
GameObject* Engine::CreateObject(std::string name, Transform* parent, Scene* scene) {
    if (!scene) scene = parent ? parent->gameObject().scene() : activeScene_.get();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject* o = owned.get();
    objects_.push_back(std::move(owned));
    if (parent) {
        o->transform_->parent_ = parent;
        parent->children_.push_back(o->transform_);
        o->transform_->MarkDirty();
    } else {
        scene->AddRoot(o);
    }
    if (o->ParentActive()) Activate(o);
    return o;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Engine::RegisterHooks(Component* c) {
    // Activate calls this right before Awake, under the awoken_ check, so a component is not
    // listed twice.
    if (c->hooks_ & kFrameHooks) hooked_.push_back(c);
}

void Engine::EnableComponent(Component* c) {
    // Set before the hook, so OnEnable may disable its own component and still get the matching
    // OnDisable.
    c->enabledCalled_ = true;
    c->OnEnable();
    // startQueued_ keeps a component that is switched off and on before its Start from being
    // queued twice.
    if (!c->started_ && !c->startQueued_ && !c->destroyed_) {
        c->startQueued_ = true;
        pendingStart_.push_back(c);
    }
}

void Engine::DisableComponent(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    c->OnDisable();
}

// Works in two passes: the subtree is first marked active as a whole, then its components get
// Awake and OnEnable, parents before children. An Awake can thus already see the rest of the
// subtree as active. Branches that are switched off themselves or already active are skipped.
void Engine::Activate(GameObject* root) {
    if (activationSuspended_ > 0) return;
    std::vector<GameObject*> list;
    auto collect = [&](auto& self, GameObject* o) -> void {
        if (!o->activeSelf_ || o->activeInHierarchy_) return;
        list.push_back(o);
        for (Transform* c : o->transform_->children_)
            self(self, &c->gameObject());
    };
    collect(collect, root);
    for (GameObject* o : list)
        o->activeInHierarchy_ = true;
    for (GameObject* o : list) {
        // A hook may have switched this object off again, or destroyed components: check each time.
        for (size_t i = 0; i < o->components_.size() && o->activeInHierarchy_; ++i) {
            Component* c = o->components_[i].get();
            if (c->destroyed_) continue;
            // Awake does not ask whether the component is enabled; only OnEnable below does.
            if (!c->awoken_) {
                c->awoken_ = true;
                RegisterHooks(c);
                c->Awake();
            }
            // Awake may have disabled or destroyed the component, switched the object off, or
            // already caused OnEnable through SetEnabled.
            if (o->activeInHierarchy_ && !c->destroyed_ && c->IsEnabled() && !c->enabledCalled_)
                EnableComponent(c);
        }
        if (o->activeInHierarchy_) LogActivation(*o, true);
    }
}

// Mirrors Activate: the flags of the whole subtree drop first, then the handlers run. Sequences
// are stopped even on disabled components, and before OnDisable.
void Engine::Deactivate(GameObject* root) {
    std::vector<GameObject*> list;
    auto collect = [&](auto& self, GameObject* o) -> void {
        if (!o->activeInHierarchy_) return;
        list.push_back(o);
        for (Transform* c : o->transform_->children_)
            self(self, &c->gameObject());
    };
    collect(collect, root);
    for (GameObject* o : list)
        o->activeInHierarchy_ = false;
    for (GameObject* o : list) {
        if (o->activeInHierarchy_) continue; // switched on again by an earlier handler
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->destroyed_) continue;
            StopSequences(c);
            DisableComponent(c);
            // A handler switched the object back on, so the remaining components are left enabled.
            if (o->activeInHierarchy_) break;
        }
        if (!o->activeInHierarchy_) LogActivation(*o, false);
    }
}

// Wakes a tree that was put together while activation was suspended.
void Engine::ActivateBuilt(GameObject* root) {
    if (root->activeSelf_ && root->ParentActive()) Activate(root);
}

void Engine::FlushStarts() {
    // Start may create components that need starting too; they join the walk.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c) continue;
        if (c->destroyed_ || c->started_) {
            c->startQueued_ = false;
            pendingStart_[i] = nullptr;
            continue;
        }
        if (!c->IsActiveAndEnabled()) continue; // waits until it is enabled again
        // Marked and taken off the list before the call, so nothing done inside Start can run it
        // twice.
        c->started_ = true;
        c->startQueued_ = false;
        pendingStart_[i] = nullptr;
        c->Start();
    }
    // The walk only nulls entries, which keeps its indices steady; they are removed here.
    std::erase(pendingStart_, nullptr);
}

// Expects a single hook bit. The size is fixed after the sweep, so components woken by a hook wait
// for a later pass, and they are skipped until their Start has run.
void Engine::RunHook(uint32_t hook) {
    if (hookedDirty_) {
        std::erase_if(hooked_, [](Component* c) { return c->destroyed_; });
        hookedDirty_ = false;
    }
    const size_t n = hooked_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = hooked_[i];
        if (!(c->hooks_ & hook) || !c->started_ || c->destroyed_ || !c->owner_->activeInHierarchy_ ||
            !c->IsEnabled())
            continue;
        switch (hook) {
        case HookUpdate:
            c->Update();
            break;
        case HookLateUpdate:
            c->LateUpdate();
            break;
        case HookFixedUpdate:
            c->FixedUpdate();
            break;
        case HookOnGUI:
            c->OnGUI();
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Destruction

void Engine::Destroy(GameObject* object, float delay) {
    if (!object) return;
    // Measured on scaled time and checked in ProcessDestroys, so the countdown stands still while
    // timeScale is 0.
    if (delay > 0.0f) {
        timedDestroys_.push_back({object, clock_.time + delay});
        return;
    }
    QueueDestroy(object);
}

void Engine::QueueDestroy(GameObject* object) {
    if (object->destroyQueued_) return;
    object->destroyQueued_ = true;
    destroyQueue_.push_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyQueued_ || component->destroyed_) return;
    // The hierarchy code reads transform_ without a check, so a Transform may go only with its
    // object.
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("a Transform cannot be removed from '", component->gameObject().Path(),
                   "'; destroy the object");
        return;
    }
    component->destroyQueued_ = true;
    componentDestroyQueue_.push_back(component);
}

// Tears down a subtree without freeing memory, so pointers held by loops further up stay usable
// until ProcessDestroys. Deactivate comes first, so OnDisable precedes OnDestroy, and both still
// see the hierarchy linked.
void Engine::DestroyNow(GameObject* root) {
    if (root->transform_ == nullptr) return;
    if (root->activeInHierarchy_) Deactivate(root);
    std::vector<GameObject*> list;
    auto collect = [&](auto& self, GameObject* o) -> void {
        list.push_back(o);
        for (Transform* c : o->transform_->children_)
            self(self, &c->gameObject());
    };
    collect(collect, root);
    for (GameObject* o : list) {
        o->destroyQueued_ = true;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->destroyed_) continue;
            // Set before the hook, so a nested destroy of the same component does nothing.
            c->destroyed_ = true;
            StopSequences(c);
            // OnDestroy pairs with Awake: a component that never woke gets neither.
            if (c->awoken_) c->OnDestroy();
        }
    }
    if (Transform* p = root->transform_->parent_) {
        p->RemoveChild(root->transform_);
        root->transform_->parent_ = nullptr;
    } else if (root->scene_) {
        root->scene_->RemoveRoot(root);
    }
    for (GameObject* o : list) {
        for (auto& c : o->components_)
            c->Release();
        o->Release();
        o->scene_ = nullptr;
    }
    hookedDirty_ = true;
    purgePending_ = true;
}

// The limit of 64 rounds keeps hooks that destroy something new each time from hanging the frame;
// what is left stays queued.
void Engine::DrainDestroyQueues() {
    // Destroy hooks may destroy more; keep going until the queues are empty.
    for (int round = 0; round < 64 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++round) {
        // Taken out first, because hooks add to the member queue during the loop. A moved-from
        // vector has unspecified contents, so clear() makes sure it is empty.
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (GameObject* o : objects)
            if (o->scene_ || o->transform_->parent_) DestroyNow(o);
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (Component* c : comps)
            DestroyComponentNow(c);
    }
}

// Purges before returning, so raw pointers to the object must not be used afterwards. Other
// destroys that are queued or due are carried out as well.
void Engine::DestroyImmediate(GameObject* object) {
    if (!object) return;
    DestroyNow(object);
    ProcessDestroys();
}

// The component stays in its object's list, marked destroyed, until ProcessDestroys, so loops
// walking components_ by index are not upset.
void Engine::DestroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    if (c->enabledCalled_) DisableComponent(c);
    c->destroyed_ = true;
    StopSequences(c);
    if (c->awoken_) c->OnDestroy();
    c->Release();
    hookedDirty_ = true;
    purgePending_ = true;
}

void Engine::ProcessDestroys() {
    for (auto& t : timedDestroys_)
        if (t.object && clock_.time + kTimeEpsilon >= t.due) {
            QueueDestroy(t.object.get());
            t.object.reset();
        }
    std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return !t.object; });

    // purgePending_ covers teardowns that bypassed the queues. With nothing to do, the scan over
    // all objects is saved.
    if (destroyQueue_.empty() && componentDestroyQueue_.empty() && !purgePending_) return;
    DrainDestroyQueues();

    // Drop every reference to the dead before freeing them.
    purgePending_ = false;
    std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
    std::erase_if(hooked_, [](Component* c) { return c->destroyed_; });
    hookedDirty_ = false;
    std::erase_if(invocations_, [](const Invocation& inv) { return inv.host->destroyed_; });
    std::erase_if(sequences_, [](const std::unique_ptr<SequenceRecord>& r) {
        return r->finished && r->host->destroyed_;
    });
    for (auto& o : objects_)
        if (o->GetInstanceId().generation != 0) {
            if (std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; })) {
                // The mask is the union of the remaining components' hooks and has to be rebuilt:
                // with masks 1 and 3, losing the second leaves 1.
                o->componentHooks_ = 0;
                for (const auto& c : o->components_)
                    o->componentHooks_ |= c->hooks_;
            }
        }
    std::erase_if(objects_,
                  [](const std::unique_ptr<GameObject>& o) { return o->GetInstanceId().generation == 0; });
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Only a root can be moved between the scenes' root lists, so a child is detached first.
    if (object->transform_->parent_) object->transform_->SetParent(nullptr, true);
    if (object->scene_ == persistentScene_.get() || !object->scene_) return;
    object->scene_->RemoveRoot(object);
    persistentScene_->AddRoot(object);
    MoveToScene(object, persistentScene_.get());
}

// Each object stores its own scene_, so the whole subtree has to be changed.
void Engine::MoveToScene(GameObject* object, Scene* scene) {
    object->scene_ = scene;
    for (Transform* c : object->transform_->children_)
        MoveToScene(&c->gameObject(), scene);
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::SetSceneSource(std::unique_ptr<SceneSource> source) { source_ = std::move(source); }

int Engine::SceneCount() const { return source_ ? source_->SceneCount() : 0; }

// Only records the request; ProcessSceneLoad acts on it at the end of Tick, so running hooks
// finish in the old scene. A second call before then replaces the first.
void Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        Log::Error("LoadScene(", buildIndex, "): no scene with that build index (", SceneCount(), " scenes)");
        return;
    }
    pendingScene_ = buildIndex;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        Log::Error("LoadSceneAsync(", buildIndex, "): no scene with that build index (", SceneCount(),
                   " scenes)");
        // Already done, so a caller polling it does not wait forever.
        op->done_ = true;
        return op;
    }
    // Blocks until an earlier load has finished preparing, since both threads would write
    // asyncResult_.
    if (asyncThread_.joinable()) asyncThread_.join();
    pendingAsync_ = op;
    asyncReady_ = false;
    asyncResult_.reset();
    SceneSource* source = source_.get();
    asyncThread_ = std::thread([this, source, buildIndex, op] {
        auto prepared = source->Prepare(buildIndex, op->progress_);
        asyncResult_ = std::move(prepared);
        // Set last, because ProcessSceneLoad takes the result once it sees this flag.
        asyncReady_ = true;
    });
    asyncIndex_ = buildIndex;
    return op;
}

// Prepares on the calling thread and switches at once. A bad index or a failed Prepare returns
// false and leaves the current scene in place.
bool Engine::LoadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        Log::Error("LoadScene(", buildIndex, "): no scene with that build index (", SceneCount(), " scenes)");
        return false;
    }
    std::atomic<float> progress{0};
    auto prepared = source_->Prepare(buildIndex, progress);
    if (!prepared) return false;
    SwitchScene(buildIndex, std::move(prepared));
    return true;
}

int Engine::AddSceneLoadingHook(std::function<void()> hook) {
    int id = nextHookId_++;
    sceneLoadingHooks_.emplace_back(id, std::move(hook));
    return id;
}

void Engine::RemoveSceneLoadingHook(int id) {
    std::erase_if(sceneLoadingHooks_, [id](const auto& e) { return e.first == id; });
}

// The old scene is torn down and purged before the new one is created; objects in the persistent
// scene are not touched. Systems hear of the unload after the purge, and of the load after the new
// objects have woken.
void Engine::SwitchScene(int buildIndex, std::unique_ptr<PreparedScene> prepared) {
    unloading_ = true;
    auto roots = activeScene_->roots_;
    for (GameObject* o : roots)
        DestroyNow(o);
    // Anything the teardown queued dies with the scene too.
    DrainDestroyQueues();
    unloading_ = false;
    ProcessDestroys();
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->SceneUnloaded();
    // Walked as a copy, so a hook may add or remove hooks.
    for (auto& [id, hook] : std::vector(sceneLoadingHooks_))
        hook();

    activeScene_ = std::make_unique<Scene>(source_->SceneName(buildIndex), buildIndex);
    clock_.timeSinceLevelLoad = 0;
    // Keeps Awake from running on a half-built scene; the loop over newRoots wakes the objects
    // once all of them exist.
    SuspendActivation();
    source_->Instantiate(*prepared, *activeScene_);
    ResumeActivation();
    EventLog::Write("scene " + std::to_string(buildIndex) + " " + activeScene_->name() + " loaded");
    auto newRoots = activeScene_->roots_;
    for (GameObject* o : newRoots)
        ActivateBuilt(o);
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->SceneLoaded(*activeScene_);
}

void Engine::ProcessSceneLoad() {
    if (pendingAsync_ && asyncReady_) {
        // A load held back here stays pending and lets a plain LoadScene through below.
        if (pendingAsync_->allowSceneActivation) {
            asyncThread_.join();
            auto prepared = std::move(asyncResult_);
            // Moved out before the switch, so hooks in the new scene can begin another async load.
            auto op = std::move(pendingAsync_);
            pendingAsync_.reset();
            asyncReady_ = false;
            if (prepared) SwitchScene(asyncIndex_, std::move(prepared));
            // Set even when preparation failed and the old scene stayed.
            op->done_ = true;
            return;
        }
    }
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        // Cleared first, so a LoadScene made by the new scene's hooks is kept for the next frame.
        pendingScene_ = -1;
        LoadSceneNow(index);
    }
}

// ---------------------------------------------------------------------------------------------
// The frame

void Engine::Tick(double realDelta) {
    Clock& c = clock_;
    ++c.frameCount;
    realDelta = std::max(0.0, realDelta);
    c.unscaledDeltaTime = static_cast<float>(realDelta);
    c.unscaledTime += realDelta;
    // Only the scaled clock is capped. With maximumDeltaTime 0.1 and timeScale 0.5, a realDelta of
    // 0.4 gives a delta of 0.05, while unscaledTime still moves by 0.4.
    float delta =
        static_cast<float>(std::min(realDelta, static_cast<double>(c.maximumDeltaTime))) * c.timeScale;
    c.deltaTime = delta;
    c.time += delta;
    c.timeSinceLevelLoad += delta;
    // A running average: a previous 0.010 and a delta of 0.020 give 0.008 + 0.004 = 0.012. The
    // first frame has no past to blend with.
    c.smoothDeltaTime = c.frameCount == 1 ? delta : c.smoothDeltaTime * 0.8f + delta * 0.2f;

    // Systems are walked by index: one may be added lazily from inside another's hook.
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->PollInput();

    FlushStarts();
    // Unused time carries over: with fixedDeltaTime 0.02 and a delta of 0.05, two steps run and
    // 0.01 stays for the next frame.
    c.fixedAccumulator += delta;
    int steps = 0;
    while (c.fixedAccumulator + kTimeEpsilon >= c.fixedDeltaTime && c.timeScale > 0.0f) {
        if (steps == kMaxPhysicsStepsPerFrame) {
            // Too far behind: drop the rest rather than spiral.
            c.fixedAccumulator = 0;
            break;
        }
        c.inFixedStep = true;
        c.fixedTime += c.fixedDeltaTime;
        RunHook(HookFixedUpdate);
        for (size_t i = 0; i < systems_.size(); ++i)
            systems_[i].system->PhysicsStep(c.fixedDeltaTime);
        // Counted before the waits are checked, so those made in this step's FixedUpdate end now.
        ++g_physicsSteps;
        ResumeWaiting(WaitKind::PhysicsStep);
        c.inFixedStep = false;
        c.fixedAccumulator -= c.fixedDeltaTime;
        ++steps;
    }

    // Catches components woken during the fixed steps, so they get Update in this frame.
    FlushStarts();
    RunHook(HookUpdate);
    // Comes after Update and before LateUpdate, so LateUpdate sees what the sequences and delayed
    // calls changed.
    ResumeWaiting(WaitKind::NextFrame);
    RunInvocations();
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->Animate();
    RunHook(HookLateUpdate);
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->Render();
    RunHook(HookOnGUI);

    ResumeWaiting(WaitKind::EndOfFrame);
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->EndFrame();
    // Freeing, sweeping and switching scenes come last, when none of the passes above is still
    // walking the lists.
    ProcessDestroys();
    std::erase_if(sequences_, [](const std::unique_ptr<SequenceRecord>& r) { return r->finished; });
    ProcessSceneLoad();
}

// Counts unscaled time, so timeScale does not change the number of frames: 1 second at dt 0.25 is
// four ticks. The epsilon avoids an extra tick from rounding. dt must be above 0 for the clock to
// reach the end.
void Engine::RunFor(double seconds, double dt) {
    double end = clock_.unscaledTime + seconds - kTimeEpsilon;
    while (clock_.unscaledTime < end)
        Tick(dt);
}

void Engine::RunFrames(int frames, double dt) {
    for (int i = 0; i < frames; ++i)
        Tick(dt);
}

} // namespace engine
