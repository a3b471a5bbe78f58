/*
 * Reads a loosely typed argument back as whichever type the caller asks for, with a neutral result
 * instead of a failure on a mismatch. The number readers lean on each other: AsBool and AsFloat
 * try their own type first and otherwise go through AsInt, which ends in 0 for strings, objects
 * and no value. ToString gives a printable form in which strings are quoted.
 */
#include "engine/core/Value.h"

#include <sstream>

namespace engine {

bool Value::ConvertsTo(ArgKind kind) const {
    ArgKind k = Kind();
    if (k == kind) return true;
    // A bool does not count as a number: AsInt reads true as 1, yet a bool is refused where an int
    // is wanted.
    bool number = k == ArgKind::Int || k == ArgKind::Float;
    return number && (kind == ArgKind::Int || kind == ArgKind::Float);
}

bool Value::AsBool() const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    return AsInt() != 0;
}

int Value::AsInt() const {
    if (auto* i = std::get_if<int>(&v_)) return *i;
    if (auto* f = std::get_if<float>(&v_)) return static_cast<int>(*f);
    if (auto* b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
    return 0;
}

float Value::AsFloat() const {
    if (auto* f = std::get_if<float>(&v_)) return *f;
    return static_cast<float>(AsInt());
}

const std::string& Value::AsString() const {
    // Static, because the returned reference has to outlive the call.
    static const std::string empty;
    auto* s = std::get_if<std::string>(&v_);
    return s ? *s : empty;
}

Object* Value::AsObject() const {
    auto* r = std::get_if<Ref<Object>>(&v_);
    return r ? r->get() : nullptr;
}

std::string Value::ToString() const {
    std::ostringstream out;
    switch (Kind()) {
    case ArgKind::None:
        return "";
    case ArgKind::Bool:
        return AsBool() ? "true" : "false";
    case ArgKind::Int:
        out << AsInt();
        break;
    case ArgKind::Float:
        out << AsFloat();
        break;
    case ArgKind::String:
        out << '"' << AsString() << '"';
        break;
    case ArgKind::Object:
        out << (AsObject() ? "object" : "none");
        break;
    }
    return out.str();
}

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None:
        return "no argument";
    case ArgKind::Bool:
        return "bool";
    case ArgKind::Int:
        return "int";
    case ArgKind::Float:
        return "float";
    case ArgKind::String:
        return "string";
    case ArgKind::Object:
        return "object";
    }
    return "?";
}

} // namespace engine
