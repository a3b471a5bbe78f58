#pragma once

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/core/Type.h"
#include "engine/core/Value.h"

#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

// Something attached to one GameObject. The engine calls the hooks below at the moments the object
// model defines; override the ones a component needs.
class Component : public Object {
public:
    using Super = void;
    using SelfType = Component;
    static constexpr const char* TypeName = "Component";

    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;
    const TypeInfo& GetType() const { return *type_; }
    bool CompareTag(std::string_view tag) const;

    // Whether the engine treats the component as running: its object is active in the scene and, for
    // a Behaviour, it is enabled.
    bool IsActiveAndEnabled() const;
    virtual bool IsEnabled() const { return true; }
    bool IsDestroyed() const { return destroyed_; }

    // Lookups, relative to this component's object.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Lifecycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnGUI() {}
    virtual void OnAnimatorIK(int /*layer*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics events; the other party's collider, or the collision with its contacts.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

    // Timed sequences hosted by this component. A sequence runs at once up to its first wait; it is
    // stopped when the object leaves the active scene (not when the component is disabled).
    // Starting one on an inactive object is refused with a log line and returns an empty handle.
    SequenceHandle StartSequence(Sequence sequence);
    SequenceHandle StartSequence(const std::string& name, Sequence sequence);
    // Starts the operation of that name, which must return a Sequence.
    SequenceHandle StartSequence(const std::string& operationName, const Value& arg = {});
    void StopSequence(SequenceHandle handle);
    void StopSequence(const std::string& name);
    void StopAllSequences();
    bool IsRunning(SequenceHandle handle) const;

    // Delayed calls of a named operation after `delay` scaled seconds, optionally repeating every
    // `rate` seconds. They keep running while the object is inactive and die with the component.
    // An unknown operation is reported and nothing is scheduled.
    bool Invoke(const std::string& operation, float delay);
    bool InvokeRepeating(const std::string& operation, float delay, float rate);
    void CancelInvoke(const std::string& operation);
    void CancelInvoke();
    bool IsInvoking(const std::string& operation) const;
    bool IsInvoking() const;

    // Calls a named operation now. Returns false (and logs) when this type has none that takes `arg`.
    bool CallOperation(const std::string& operation, const Value& arg = {});

private:
    friend class GameObject;
    friend class Engine;
    friend class Behaviour;
    template <class T>
    friend const TypeInfo& TypeOf();

    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool awoken_ = false;
    bool enabledCalled_ = false; // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    uint32_t hooks_ = 0;
    int liveSequences_ = 0;
};

// A component that can be switched off: no updates while disabled.
class Behaviour : public Component {
    CONVOY_COMPONENT(Behaviour, Component)
public:
    bool enabled() const { return enabled_; }
    bool IsEnabled() const override { return enabled_; }
    void SetEnabled(bool value);

private:
    bool enabled_ = true;
};

namespace detail {
template <class T>
uint32_t HookMask() {
    uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) m |= HookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>)
        m |= HookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>)
        m |= HookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnGUI), decltype(&Component::OnGUI)>) m |= HookOnGUI;
    if constexpr (!std::is_same_v<decltype(&T::OnAnimatorIK), decltype(&Component::OnAnimatorIK)>)
        m |= HookOnAnimatorIK;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), decltype(&Component::OnTriggerEnter)> ||
                  !std::is_same_v<decltype(&T::OnTriggerStay), decltype(&Component::OnTriggerStay)> ||
                  !std::is_same_v<decltype(&T::OnTriggerExit), decltype(&Component::OnTriggerExit)>)
        m |= HookTrigger;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), decltype(&Component::OnCollisionEnter)> ||
                  !std::is_same_v<decltype(&T::OnCollisionStay), decltype(&Component::OnCollisionStay)> ||
                  !std::is_same_v<decltype(&T::OnCollisionExit), decltype(&Component::OnCollisionExit)>)
        m |= HookCollision;
    return m;
}
} // namespace detail

} // namespace engine
