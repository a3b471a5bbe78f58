#pragma once

#include "engine/core/Object.h"

#include <string>
#include <variant>

namespace engine {

// The argument of an operation called by name: a button's click binding, a delayed call, a message,
// a scripted step.
enum class ArgKind { None, Bool, Int, Float, String, Object };

class Value {
public:
    Value() = default;
    Value(bool v) : v_(v) {}
    Value(int v) : v_(v) {}
    Value(float v) : v_(v) {}
    Value(double v) : v_(static_cast<float>(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(Object* v) : v_(Ref<Object>(v)) {}
    Value(Ref<Object> v) : v_(v) {}

    ArgKind Kind() const { return static_cast<ArgKind>(v_.index()); }
    bool IsNone() const { return Kind() == ArgKind::None; }
    // Whether an operation taking `kind` can accept this value: exact kinds, and numbers for numbers.
    bool ConvertsTo(ArgKind kind) const;
    bool AsBool() const;
    int AsInt() const;
    float AsFloat() const;
    const std::string& AsString() const;
    Object* AsObject() const;
    std::string ToString() const;

private:
    std::variant<std::monostate, bool, int, float, std::string, Ref<Object>> v_;
};

const char* ArgKindName(ArgKind kind);

} // namespace engine
