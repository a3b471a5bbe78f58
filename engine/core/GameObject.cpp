/*
 * Keeps an object's own state (name, layer, active flag, components) and hands lifecycle work to
 * the current Engine, which runs the hooks. Changes to layers or to the set of overridden hooks
 * bump version counters on the engine so that cached results can be noticed as stale. Messages are
 * dispatched by operation name through each component's type information, and the static lookups
 * scan the engine's object list for active objects.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"

#include <vector>

namespace engine {

// The Transform is wired by hand rather than through AddComponent, so it runs no Awake and is
// marked awoken here. It is always pushed first; components_ owns it and transform_ is only a
// shortcut to it.
GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {
    auto t = std::make_unique<Transform>();
    t->owner_ = this;
    t->type_ = &TypeOf<Transform>();
    t->awoken_ = true;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Engine::Current().CreateObject(std::move(name), parent);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("layer ", layer, " for '", Path(), "' is outside 0-31");
        return;
    }
    // Setting the same layer again must not bump the version, or callers would rebuild their
    // caches for nothing.
    if (layer == layer_) return;
    layer_ = layer;
    if (Engine::HasCurrent()) ++Engine::Current().layersVersion_;
}

bool GameObject::ParentActive() const {
    Transform* p = transform_->parent();
    return p ? p->gameObject().activeInHierarchy_ : true;
}

// activeSelf_ is the object's own wish, activeInHierarchy_ the effective state. Under an inactive
// parent, SetActive(true) only records the flag and runs no hooks. The flag is written before the
// engine is called, so a hook that repeats the same request returns at once.
void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    Engine& engine = Engine::Current();
    if (value) {
        if (ParentActive()) engine.Activate(this);
    } else if (activeInHierarchy_) {
        engine.Deactivate(this);
    }
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) {
        Log::Error("cannot add '", type.name, "' to '", Path(), "': the type cannot be created on its own");
        return nullptr;
    }
    return AddComponent(type, type.create());
}

// Takes ownership of the component and returns a plain pointer to it. Owner, type and hooks are
// set before anything else runs, because Awake may already use them.
Component* GameObject::AddComponent(const TypeInfo& type, std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->owner_ = this;
    c->type_ = &type;
    c->hooks_ = type.hooks;
    components_.push_back(std::move(component));
    Engine& engine = Engine::Current();
    // The version moves only when a new bit appears: with mask 0101, adding 0100 changes nothing,
    // while adding 0010 gives 0111 and bumps it.
    if ((componentHooks_ | type.hooks) != componentHooks_) {
        componentHooks_ |= type.hooks;
        ++engine.componentHooksVersion_;
    }
    // On an inactive object, or while activation is suspended, the component is only stored; its
    // creation hooks are not run here.
    if (activeInHierarchy_ && !engine.activationSuspended()) {
        c->awoken_ = true;
        engine.RegisterHooks(c);
        c->Awake();
        // Awake may have deactivated the object, or disabled, enabled or destroyed this component,
        // so each condition is checked again before enabling.
        if (activeInHierarchy_ && c->IsEnabled() && !c->enabledCalled_ && !c->destroyed_)
            engine.EnableComponent(c);
    }
    return c;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : components_)
        if (!c->destroyed_ && c->type_->IsA(type)) return c.get();
    return nullptr;
}

// The object's active state is not checked, so components of an inactive object are called too.
// One added by a receiver during the walk also gets the message, since the size is read again each
// time.
bool GameObject::SendMessage(const std::string& operation, const Value& arg, SendOptions options) {
    bool answered = false;
    // Receivers may add components; index so the walk stays valid.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        if (const OperationInfo* op = c->type_->FindOperation(operation, arg)) {
            op->call(*c, arg);
            answered = true;
        }
    }
    if (!answered && options == SendOptions::RequireReceiver)
        Log::Error("message '", operation, "' sent to '", Path(), "' has no receiver");
    return answered;
}

bool GameObject::SendMessageUpwards(const std::string& operation, const Value& arg, SendOptions options) {
    bool answered = false;
    // Each level is asked quietly, so a missing receiver is reported once for the whole chain. An
    // answer does not stop the climb.
    for (GameObject* o = this; o;
         o = o->transform_->parent() ? &o->transform_->parent()->gameObject() : nullptr)
        answered |= o->SendMessage(operation, arg, SendOptions::DontRequireReceiver);
    if (!answered && options == SendOptions::RequireReceiver)
        Log::Error("message '", operation, "' sent upwards from '", Path(), "' has no receiver");
    return answered;
}

bool GameObject::BroadcastMessage(const std::string& operation, const Value& arg, SendOptions options) {
    bool answered = SendMessage(operation, arg, SendOptions::DontRequireReceiver);
    for (size_t i = 0; i < transform_->children().size(); ++i) {
        GameObject& child = transform_->children()[i]->gameObject();
        // An inactive child cuts off its whole subtree. The starting object gets the message
        // whether active or not.
        if (child.activeInHierarchy_)
            answered |= child.BroadcastMessage(operation, arg, SendOptions::DontRequireReceiver);
    }
    if (!answered && options == SendOptions::RequireReceiver)
        Log::Error("message '", operation, "' broadcast from '", Path(), "' has no receiver");
    return answered;
}

std::string GameObject::Path() const {
    // Joined from the root down in one pass: prepending at every level is quadratic in the depth.
    std::vector<const std::string*> names{&name_};
    size_t length = name_.size();
    for (Transform* p = transform_->parent(); p; p = p->parent()) {
        names.push_back(&p->gameObject().name_);
        // The extra 1 is the slash: Child under Root counts 5 + 4 + 1 = 10, the length of
        // "Root/Child".
        length += names.back()->size() + 1;
    }
    std::string path;
    path.reserve(length);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        // Only the root goes without a leading slash. The iterator test keeps the separator even
        // when the root's name is empty.
        if (!path.empty() || it != names.rbegin()) path += '/';
        path += **it;
    }
    return path;
}

namespace {
bool MatchesPath(const GameObject& o, std::string_view path) {
    // Compare from the end: "A/B/C" matches an object C whose parent is B whose parent is A (a root).
    const GameObject* cur = &o;
    while (true) {
        size_t slash = path.rfind('/');
        std::string_view part = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (cur->name() != part) return false;
        Transform* p = cur->transform().parent();
        // The last remaining part must be a root, so "Panel/Button" does not match a Button whose
        // Panel sits under Canvas.
        if (slash == std::string_view::npos) return p == nullptr;
        if (!p) return false;
        cur = &p->gameObject();
        path = path.substr(0, slash);
    }
}
} // namespace

// A plain name matches at any depth, while a slash makes the text a path from a root. An object
// whose own name contains a slash therefore cannot be found here.
GameObject* GameObject::Find(std::string_view nameOrPath) {
    bool isPath = nameOrPath.find('/') != std::string_view::npos;
    for (const auto& o : Engine::Current().objects()) {
        if (!o->activeInHierarchy_) continue;
        if (isPath ? MatchesPath(*o, nameOrPath) : o->name_ == nameOrPath) return o.get();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (const auto& o : Engine::Current().objects())
        if (o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (const auto& o : Engine::Current().objects())
        if (o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

} // namespace engine
