#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Sequence.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

namespace engine {

// An engine area that takes part in the frame: physics, animation, rendering, input, audio. The
// engine calls these at their place in the frame order.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void PollInput() {}
    // Advance the simulation by one fixed step and deliver its events.
    virtual void PhysicsStep(float /*dt*/) {}
    virtual void Animate() {}
    virtual void Render() {}
    virtual void EndFrame() {}
    virtual void SceneUnloaded() {}
    virtual void SceneLoaded(Scene& /*scene*/) {}
};

// What a scene file turns into before its objects exist; made off the main thread.
struct PreparedScene {
    virtual ~PreparedScene() = default;
};

// Where scenes come from: the build order and the content files behind it.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual int SceneCount() const = 0;
    virtual std::string SceneName(int buildIndex) const = 0;
    // Reads and parses everything the scene needs. Thread-safe; `progress` goes from 0 to 1.
    virtual std::unique_ptr<PreparedScene> Prepare(int buildIndex, std::atomic<float>& progress) = 0;
    // Creates the scene's objects (on the main thread) without running any hook; the engine
    // activates the roots afterwards.
    virtual void Instantiate(PreparedScene& prepared, Scene& scene) = 0;
};

// A scene load in the background. The switch happens at the end of the frame in which the load is
// done (and activation is allowed).
class AsyncOperation {
public:
    float progress() const { return done_ ? 1.0f : progress_.load() * 0.9f; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;

private:
    friend class Engine;
    std::atomic<float> progress_{0};
    bool done_ = false;
};

struct SequenceRecord;

// The running game: objects, scenes, the clock and the frame loop. One is current at a time; the
// headless host, the window and every test make their own.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    // One frame, `realDelta` seconds after the previous one.
    void Tick(double realDelta);
    // Runs frames of `dt` until `seconds` of real time have passed (tests).
    void RunFor(double seconds, double dt = 1.0 / 60.0);
    void RunFrames(int frames, double dt = 1.0 / 60.0);

    // Scenes.
    void SetSceneSource(std::unique_ptr<SceneSource> source);
    SceneSource* sceneSource() const { return source_.get(); }
    // Loads at the end of this frame; an invalid index is reported and ignored.
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // A background load is reading its files.
    bool loadingInBackground() const { return pendingAsync_ != nullptr; }
    // Loads right away, outside the frame (start-up and tests).
    bool LoadSceneNow(int buildIndex);
    Scene& activeScene() { return *activeScene_; }
    Scene& persistentScene() { return *persistentScene_; }
    int SceneCount() const;
    bool unloading() const { return unloading_; }
    // Called after a scene has gone and before the next one is built: resets of per-scene statics.
    int AddSceneLoadingHook(std::function<void()> hook);
    void RemoveSceneLoadingHook(int id);

    // Objects.
    GameObject* CreateObject(std::string name, Transform* parent, Scene* scene = nullptr);
    void Destroy(GameObject* object, float delay = 0.0f);
    void Destroy(Component* component);
    // Destroys now, outside the frame: content tools and teardown only.
    void DestroyImmediate(GameObject* object);
    void DontDestroyOnLoad(GameObject* object);
    // Builds objects without running hooks until the outermost scope ends (scene and template loads).
    void SuspendActivation() { ++activationSuspended_; }
    void ResumeActivation() { --activationSuspended_; }
    bool activationSuspended() const { return activationSuspended_ > 0; }
    // Changes whenever some object's GameObject::componentHooks() may have, so callers can cache them.
    uint64_t componentHooksVersion() const { return componentHooksVersion_; }
    // Changes whenever some object's layer changes.
    uint64_t layersVersion() const { return layersVersion_; }
    // Runs the creation and enable hooks of a built hierarchy whose activation was suspended.
    void ActivateBuilt(GameObject* root);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_)
            if (!o->destroyQueued_ && (includeInactive || o->activeInHierarchy_))
                if (T* t = o->template GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_)
            if (!o->destroyQueued_ && (includeInactive || o->activeInHierarchy_))
                for (T* t : o->template GetComponents<T>())
                    out.push_back(t);
        return out;
    }

    // Systems.
    template <class S, class... A>
    S& AddSystem(A&&... args) {
        auto s = std::make_unique<S>(std::forward<A>(args)...);
        S& ref = *s;
        systems_.push_back({std::type_index(typeid(S)), std::move(s)});
        return ref;
    }
    template <class S>
    S* GetSystem() const {
        for (const auto& e : systems_)
            if (e.type == std::type_index(typeid(S))) return static_cast<S*>(e.system.get());
        return nullptr;
    }

    // Layer names, from the project settings.
    void SetLayerName(int layer, std::string name);
    const std::string& LayerToName(int layer) const;
    int NameToLayer(std::string_view name) const; // -1 when unknown

    struct Clock {
        double time = 0, unscaledTime = 0, timeSinceLevelLoad = 0, fixedTime = 0;
        float deltaTime = 0, unscaledDeltaTime = 0, smoothDeltaTime = 0;
        float fixedDeltaTime = 0.02f, timeScale = 1.0f, maximumDeltaTime = 1.0f / 3.0f;
        double fixedAccumulator = 0;
        uint64_t frameCount = 0;
        bool inFixedStep = false;
    };
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }

private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    friend class Transform;
    friend void detail::SetWait(Sequence::promise_type&, WaitState);

    struct SystemEntry {
        std::type_index type;
        std::unique_ptr<EngineSystem> system;
    };
    struct Invocation {
        Component* host;
        const OperationInfo* op;
        double due;
        double rate; // < 0: once
        uint64_t frame;
        bool cancelled = false;
    };
    struct TimedDestroy {
        Ref<GameObject> object;
        double due;
    };

    // Lifecycle.
    void Activate(GameObject* root);
    void Deactivate(GameObject* root);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void RegisterHooks(Component* c);
    void FlushStarts();
    void RunHook(uint32_t hook);
    void QueueDestroy(GameObject* object);
    void ProcessDestroys();
    void DrainDestroyQueues();
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* c);
    void SwitchScene(int buildIndex, std::unique_ptr<PreparedScene> prepared);
    void ProcessSceneLoad();
    void MoveToScene(GameObject* object, Scene* scene);

    // Sequences and delayed calls.
    SequenceHandle Start(Component* host, std::string name, Sequence sequence);
    void Resume(SequenceRecord& r);
    void ResumeWaiting(WaitKind kind);
    void StopRecord(SequenceRecord& r);
    void StopSequences(Component* host);
    void RunInvocations();

    Clock clock_;
    std::unique_ptr<SceneSource> source_;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistentScene_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> hooked_; // components with per-frame hooks, in creation order
    uint64_t componentHooksVersion_ = 1;
    uint64_t layersVersion_ = 1;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<std::unique_ptr<SequenceRecord>> sequences_;
    std::vector<Invocation> invocations_;
    std::vector<SystemEntry> systems_;
    std::vector<std::pair<int, std::function<void()>>> sceneLoadingHooks_;
    std::vector<std::string> layerNames_;
    uint64_t nextSequenceId_ = 1;
    int nextHookId_ = 1;
    int activationSuspended_ = 0;
    bool unloading_ = false;
    bool hookedDirty_ = false;
    bool purgePending_ = false;

    int pendingScene_ = -1;
    std::shared_ptr<AsyncOperation> pendingAsync_;
    std::unique_ptr<PreparedScene> asyncResult_;
    std::thread asyncThread_;
    std::atomic<bool> asyncReady_{false};
    int asyncIndex_ = -1;
};

// Shorthands for game code.
inline void Destroy(GameObject* object, float delay = 0.0f) { Engine::Current().Destroy(object, delay); }
inline void Destroy(Component* component) { Engine::Current().Destroy(component); }
inline void DontDestroyOnLoad(GameObject* object) { Engine::Current().DontDestroyOnLoad(object); }
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectsOfType<T>(includeInactive);
}

} // namespace engine
