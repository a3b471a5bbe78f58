#pragma once

#include "engine/core/Sequence.h"
#include "engine/core/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Component;
class GameObject;
class ReadContext;

// Which per-frame hooks a type overrides, so the frame loop only calls components that have work.
enum Hook : uint32_t {
    HookUpdate = 1u << 0,
    HookLateUpdate = 1u << 1,
    HookFixedUpdate = 1u << 2,
    HookOnGUI = 1u << 3,
    HookOnAnimatorIK = 1u << 4,
    // Not frame hooks: physics asks these to skip events nobody would receive.
    HookTrigger = 1u << 5,
    HookCollision = 1u << 6,
};
constexpr uint32_t kFrameHooks = HookUpdate | HookLateUpdate | HookFixedUpdate | HookOnGUI | HookOnAnimatorIK;

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    bool startsSequence = false;
    std::function<void(Component&, const Value&)> call;
};

struct FieldInfo {
    std::string name;
    // Reads a content value into the field; reports problems through the context and leaves the
    // field as it was.
    std::function<void(Component&, const nlohmann::json&, ReadContext&)> read;
    std::function<nlohmann::json(const Component&)> write;
};

// What the engine knows about a component type: its name in content, its base, how to make one,
// its authored fields and its operations callable by name.
class TypeInfo {
public:
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create; // empty for abstract types
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    uint32_t hooks = 0;

    bool IsA(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
    const FieldInfo* FindField(std::string_view fieldName) const;
    // The overload that takes `arg` if there is one, else one that can take it by conversion, else
    // the one without arguments (a message may carry a value nobody needs).
    const OperationInfo* FindOperation(std::string_view opName, const Value& arg) const;
    bool HasOperation(std::string_view opName) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Get();
    const TypeInfo* Register(std::unique_ptr<TypeInfo> info);
    const TypeInfo* Find(std::string_view name) const;
    std::vector<const TypeInfo*> All() const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
};

template <class T>
class TypeBuilder;

template <class T>
const TypeInfo& TypeOf();

namespace detail {

template <class T>
concept HasReflect = requires(TypeBuilder<T>& b) {
    T::Reflect(b);
};

template <class T>
uint32_t HookMask();

template <class A>
struct ArgTraits;
template <>
struct ArgTraits<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool Get(const Value& v) { return v.AsBool(); }
};
template <>
struct ArgTraits<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int Get(const Value& v) { return v.AsInt(); }
};
template <>
struct ArgTraits<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float Get(const Value& v) { return v.AsFloat(); }
};
template <>
struct ArgTraits<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static std::string Get(const Value& v) { return v.AsString(); }
};
template <class O>
requires std::is_base_of_v<Object, O>
struct ArgTraits<O*> {
    static constexpr ArgKind kind = ArgKind::Object;
    static O* Get(const Value& v) { return dynamic_cast<O*>(v.AsObject()); }
};

void StartNamedSequence(Component& host, const std::string& name, Sequence seq);

} // namespace detail

// Collects a type's fields and operations in its Reflect function:
//     static void Reflect(TypeBuilder<Timer>& t) {
//         t.Field("timeLimit", &Timer::timeLimit);
//         t.Operation("AddTime", &Timer::AddTime);
//     }
// Field is defined by engine/serialize/Fields.h, which the defining .cpp includes.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, F C::*member);

    template <class R, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Operation(std::string name, R (C::*fn)()) {
        Add(name, ArgKind::None, [fn](T& self, const Value&) { return (self.*fn)(); });
        return *this;
    }
    template <class R, class C, class A>
    requires std::is_base_of_v<C, T> TypeBuilder& Operation(std::string name, R (C::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        Add(name, detail::ArgTraits<Arg>::kind,
            [fn](T& self, const Value& v) { return (self.*fn)(detail::ArgTraits<Arg>::Get(v)); });
        return *this;
    }

    TypeInfo& Info() { return info_; }

private:
    template <class Fn>
    void Add(const std::string& name, ArgKind kind, Fn fn) {
        using R = std::invoke_result_t<Fn, T&, const Value&>;
        OperationInfo op;
        op.name = name;
        op.arg = kind;
        op.startsSequence = std::is_same_v<R, Sequence>;
        op.call = [fn, name](Component& c, const Value& v) {
            T& self = static_cast<T&>(c);
            if constexpr (std::is_same_v<R, Sequence>) {
                detail::StartNamedSequence(self, name, fn(self, v));
            } else {
                fn(self, v);
            }
        };
        info_.operations.push_back(std::move(op));
    }

    TypeInfo& info_;
};

// Declares a component type inside its class. Every component needs it:
//     class Timer : public Behaviour {
//         CONVOY_COMPONENT(Timer, Behaviour)
//     public: ...
#define CONVOY_COMPONENT(Type, BaseType)                                                                     \
public:                                                                                                      \
    using Super = BaseType;                                                                                  \
    using SelfType = Type;                                                                                   \
    static constexpr const char* TypeName = #Type;                                                           \
                                                                                                             \
private:

// Registers a component type by name at start-up, so content can create it. Put it in the type's .cpp.
#define CONVOY_REGISTER(Type)                                                                                \
    namespace {                                                                                              \
    [[maybe_unused]] const ::engine::TypeInfo& convoy_registered_##Type = ::engine::TypeOf<Type>();          \
    }

template <class T>
const TypeInfo& TypeOf() {
    static_assert(std::is_same_v<typename T::SelfType, T>, "a component type must declare CONVOY_COMPONENT");
    static const TypeInfo* info = [] {
        auto t = std::make_unique<TypeInfo>();
        t->name = T::TypeName;
        if constexpr (!std::is_same_v<typename T::Super, void>) t->base = &TypeOf<typename T::Super>();
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            t->create = [] { return std::unique_ptr<Component>(new T()); };
        t->hooks = detail::HookMask<T>();
        if constexpr (detail::HasReflect<T>) {
            TypeBuilder<T> builder(*t);
            T::Reflect(builder);
        }
        return TypeRegistry::Get().Register(std::move(t));
    }();
    return *info;
}

} // namespace engine
