#pragma once

#include "engine/core/Component.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// A float a clip can drive on a component, by the component's type and the property's name.
struct AnimatedProperty {
    std::function<float(const Component&)> get;
    std::function<void(Component&, float)> set;
};

// The properties clips may animate. A component type registers those that need code to apply
// (a light's intensity that must reach the renderer); every reflected field holding a number or
// true/false is animatable as it is, and so is a Behaviour's "enabled" (above 0.5 is on).
// Registration happens at start-up, like component types.
class AnimatedProperties {
public:
    template <class T>
    static void Register(std::string name, std::function<float(const T&)> get,
                         std::function<void(T&, float)> set) {
        Add(TypeOf<T>(), std::move(name),
            {[get](const Component& c) { return get(static_cast<const T&>(c)); },
             [set](Component& c, float v) { set(static_cast<T&>(c), v); }});
    }
    template <class T>
    static void Register(std::string name, float T::*member) {
        Add(TypeOf<T>(), std::move(name),
            {[member](const Component& c) { return static_cast<const T&>(c).*member; },
             [member](Component& c, float v) { static_cast<T&>(c).*member = v; }});
    }

    // On the type or one of its bases; null when there is none.
    static const AnimatedProperty* Find(const TypeInfo& type, std::string_view name);

private:
    static void Add(const TypeInfo& type, std::string name, AnimatedProperty property);
};

} // namespace engine
