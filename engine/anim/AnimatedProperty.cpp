/*
 * Turns a component type and a property name into a getter and setter that work in floats, so
 * clips can drive values of several kinds. Find looks first for a registered property on the type
 * and its bases, then builds one from a reflected number or true/false field and stores it. Both
 * Find and Add take the registry's lock. The returned pointers lead into the registry and last
 * until the same type and name are added again.
 */
#include "engine/anim/AnimatedProperty.h"

#include "engine/serialize/Fields.h"

#include <map>
#include <memory>
#include <mutex>

namespace engine {
namespace {

// Each property has its own allocation, so adding others does not move those already handed out.
struct Registry {
    std::mutex mutex;
    std::map<std::pair<const TypeInfo*, std::string>, std::unique_ptr<AnimatedProperty>, std::less<>>
        properties;
};

// Built on first use, so types can register during static initialisation in any order.
Registry& R() {
    static Registry r;
    return r;
}

// A reflected field read and written through its content codec: numbers, and true/false as 0/1.
std::unique_ptr<AnimatedProperty> FromField(const FieldInfo& field) {
    auto p = std::make_unique<AnimatedProperty>();
    // Holds the field by reference, so the FieldInfo must outlive the property.
    p->get = [&field](const Component& c) {
        Json j = field.write(c);
        if (j.is_boolean()) return j.get<bool>() ? 1.0f : 0.0f;
        return j.is_number() ? j.get<float>() : 0.0f;
    };
    p->set = [&field](Component& c, float v) {
        // The current value is written out first to learn its kind. An integer field gets a
        // rounded value, so 2.6 becomes 3. Read errors go into a local list that is dropped.
        Json current = field.write(c);
        std::vector<std::string> errors;
        ReadContext ctx("animation", &errors);
        if (current.is_boolean())
            field.read(c, Json(v > 0.5f), ctx);
        else if (current.is_number_integer())
            field.read(c, Json(static_cast<long long>(std::lround(v))), ctx);
        else
            field.read(c, Json(v), ctx);
    };
    return p;
}

bool IsNumeric(const FieldInfo& field, const TypeInfo& type) {
    // Only the value kind matters; a default-made component tells it without touching a live one.
    if (!type.create) return false;
    auto probe = type.create();
    Json j = field.write(*probe);
    return j.is_number() || j.is_boolean();
}

void AddBuiltIns(Registry& r) {
    const TypeInfo& behaviour = TypeOf<Behaviour>();
    r.properties[{&behaviour, "enabled"}] = std::make_unique<AnimatedProperty>(AnimatedProperty{
        [](const Component& c) { return static_cast<const Behaviour&>(c).enabled() ? 1.0f : 0.0f; },
        [](Component& c, float v) { static_cast<Behaviour&>(c).SetEnabled(v > 0.5f); }});
}

} // namespace

void AnimatedProperties::Add(const TypeInfo& type, std::string name, AnimatedProperty property) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    r.properties[{&type, std::move(name)}] = std::make_unique<AnimatedProperty>(std::move(property));
}

const AnimatedProperty* AnimatedProperties::Find(const TypeInfo& type, std::string_view name) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    // Runs once, at the first Find, and under the lock because it writes to the map.
    static bool builtIns = (AddBuiltIns(r), true);
    (void)builtIns;
    // From the type towards its bases, so the nearest registration wins, and a registered property
    // comes before any reflected field.
    for (const TypeInfo* t = &type; t; t = t->base) {
        auto it = r.properties.find(std::make_pair(t, std::string(name)));
        if (it != r.properties.end()) return it->second.get();
    }
    for (const TypeInfo* t = &type; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == name && IsNumeric(f, type)) {
                // Stored under the type asked for, not the base that owns the field, so the next
                // lookup ends at the first step without making a probe.
                auto& slot = r.properties[{&type, std::string(name)}];
                slot = FromField(f);
                return slot.get();
            }
    return nullptr;
}

} // namespace engine
