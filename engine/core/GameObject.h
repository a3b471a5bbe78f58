#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

enum class SendOptions { RequireReceiver, DontRequireReceiver };

// A named thing in a scene: tag, layer, active flag, a transform and an ordered list of components.
class GameObject final : public Object {
public:
    // Creates an active object at the root of the current scene (or under `parent`). Its components'
    // creation hooks run as they are added.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs creation, enable and disable hooks of the affected components before it returns; safe to
    // call from inside any hook, including the object's own disable hook.
    void SetActive(bool value);

    // Objects flagged for the event log report their activation changes.
    bool logActivation = false;

    template <class T>
    T* AddComponent() {
        const TypeInfo& type = TypeOf<T>();
        return static_cast<T*>(AddComponent(type, std::make_unique<T>()));
    }
    Component* AddComponent(const TypeInfo& type);
    Component* AddComponent(const TypeInfo& type, std::unique_ptr<Component> component);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The hooks (Type.h) that some component here overrides; destroyed ones count until swept.
    uint32_t componentHooks() const { return componentHooks_; }
    Component* GetComponent(const TypeInfo& type) const;

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object first. Inactive objects only when asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o;
             o = o->transform_->parent() ? &o->transform_->parent()->gameObject() : nullptr)
            if (includeInactive || o->activeInHierarchy_)
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const GameObject* o = this; o;
             o = o->transform_->parent() ? &o->transform_->parent()->gameObject() : nullptr)
            if (includeInactive || o->activeInHierarchy_)
                for (T* t : o->GetComponents<T>())
                    out.push_back(t);
        return out;
    }

    // Calls the named operation on every component of this object that has it. With RequireReceiver,
    // nobody answering is logged as an error. Returns whether anyone answered.
    bool SendMessage(const std::string& operation, const Value& arg = {},
                     SendOptions options = SendOptions::RequireReceiver);
    // This object, then each parent in turn.
    bool SendMessageUpwards(const std::string& operation, const Value& arg = {},
                            SendOptions options = SendOptions::RequireReceiver);
    // This object and every descendant that is active.
    bool BroadcastMessage(const std::string& operation, const Value& arg = {},
                          SendOptions options = SendOptions::RequireReceiver);

    // "Root/Child/Grandchild", for messages and logs.
    std::string Path() const;
    bool IsDestroyed() const { return destroyQueued_; }

    // The first active object with this name, or with this path from a root ("Canvas/Panel").
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    ~GameObject() override;

private:
    friend class Engine;
    friend class Transform;
    friend class Scene;
    GameObject(std::string name, Scene* scene);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* t : GetComponents<T>())
            out.push_back(t);
        for (Transform* child : transform_->children())
            child->gameObject().CollectInChildren<T>(out, includeInactive);
    }
    bool ParentActive() const;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyQueued_ = false;
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t componentHooks_ = 0;
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return owner_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return owner_->GetComponentInParent<T>(includeInactive);
}

} // namespace engine
