/*
 * Finds component types by name, and fields and operations by walking from a type up through its
 * bases. The registry owns each TypeInfo and hands out plain pointers to it.
 */
#include "engine/core/Type.h"

namespace engine {

// The most derived type is searched first, so its field hides a base field of the same name.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view opName, const Value& arg) const {
    const OperationInfo* converted = nullptr;
    const OperationInfo* noArgument = nullptr;
    for (const TypeInfo* t = this; t; t = t->base)
        for (const OperationInfo& op : t->operations) {
            if (op.name != opName) continue;
            // An exact match returns at once, even from a base, and so beats a conversion already
            // noted in a derived type.
            if (op.arg == arg.Kind()) return &op;
            if (!converted && !arg.IsNone() && arg.ConvertsTo(op.arg)) converted = &op;
            if (!noArgument && op.arg == ArgKind::None) noArgument = &op;
        }
    return converted ? converted : noArgument;
}

bool TypeInfo::HasOperation(std::string_view opName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const OperationInfo& op : t->operations)
            if (op.name == opName) return true;
    return false;
}

TypeRegistry& TypeRegistry::Get() {
    // Built on first use, because registrations run during static initialisation, whose order
    // across source files is not fixed.
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::Register(std::unique_ptr<TypeInfo> info) {
    // On a duplicate name try_emplace keeps the first entry.
    auto [it, inserted] = types_.try_emplace(info->name, std::move(info));
    // Two types with one name would make content ambiguous: a programming error.
    assert(inserted && "two component types share a name");
    (void)inserted;
    return it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (const auto& [name, info] : types_)
        out.push_back(info.get());
    return out;
}

} // namespace engine
