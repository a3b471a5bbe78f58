/*
 * Turns authored event listeners into EventBinding values, runs them and writes them back to JSON.
 * Reading has two stages: ReadBinding checks the keys, component type, operation and argument kind
 * at once, then defers finding the target and any referenced argument through the ReadContext. A
 * binding receives its target only in that second stage, and Call refuses to run without one. Call
 * looks up the component and operation by name on each run, so a binding holds no component
 * pointer for its target.
 */
#include "engine/ui/EventBinding.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/EventFields.h"

#include <climits>

namespace engine {

namespace {

// The object itself is a valid target for switching panels on and off.
constexpr const char* kObjectTarget = "GameObject";

// Supplies a value of the kind an event will carry, because its real value is unknown while
// content is read. Only the kind matters to the checks; None yields an empty Value.
Value Probe(ArgKind kind) {
    switch (kind) {
    case ArgKind::Bool:
        return Value(false);
    case ArgKind::Int:
        return Value(0);
    case ArgKind::Float:
        return Value(0.0f);
    case ArgKind::String:
        return Value(std::string());
    case ArgKind::Object:
        return Value(static_cast<Object*>(nullptr));
    case ArgKind::None:
        break;
    }
    return {};
}

// Walks from the type up through its bases, so inherited operations are offered in the error
// message too.
std::string OperationList(const TypeInfo& type) {
    std::string names;
    for (const TypeInfo* t = &type; t; t = t->base)
        for (const OperationInfo& op : t->operations) {
            // The quotes are part of the search: without them 'Set' would seem listed already once
            // 'SetActive' is. A name repeated by a base type appears once.
            if (names.find("'" + op.name + "'") != std::string::npos) continue;
            if (!names.empty()) names += ", ";
            names += "'" + op.name + "'";
        }
    return names.empty() ? "none" : names;
}

// Whether `type.operation` accepts what the binding will pass; reports why not.
bool CheckOperation(const TypeInfo& type, const std::string& operation, bool hasArg, const Value& arg,
                    ArgKind carried, ReadContext& ctx) {
    if (!type.HasOperation(operation)) {
        ctx.Error("'" + type.name + "' has no operation '" + operation + "' (it has " + OperationList(type) +
                  ")");
        return false;
    }
    // An authored argument decides the check; otherwise the event's kind does, so a float event is
    // tried with 0.0f.
    Value passed = hasArg ? arg : Probe(carried);
    const OperationInfo* op = type.FindOperation(operation, passed);
    std::string name = "'" + type.name + "." + operation + "'";
    if (!op) {
        // The operation exists by name here, so an empty value means that neither the binding nor
        // the event supplies the argument it needs.
        if (passed.IsNone())
            ctx.Error(name + " needs an argument: give the binding an \"arg\"");
        else
            ctx.Error(name + " does not take " + std::string(ArgKindName(passed.Kind())));
        return false;
    }
    // Only an authored argument is refused here. A carried value that the operation has no use for
    // is not an error, since the author did not write it.
    if (hasArg && op->arg == ArgKind::None) {
        ctx.Error(name + " takes no argument; remove \"arg\"");
        return false;
    }
    return true;
}

bool ReadArg(const Json& j, EventBinding& b, ReadContext& ctx) {
    FieldScope scope(ctx, "arg");
    b.hasArg = true;
    if (j.is_boolean()) {
        b.arg = Value(j.get<bool>());
    } else if (j.is_number_integer()) {
        long long v = j.get<long long>();
        // The range is tested before narrowing, so 3000000000 is reported instead of being cut
        // down to a different int.
        if (v < INT_MIN || v > INT_MAX) {
            ctx.Error("whole number " + j.dump() + " is out of range");
            return false;
        }
        b.arg = Value(static_cast<int>(v));
    } else if (j.is_number_float()) {
        b.arg = Value(j.get<float>());
    } else if (j.is_string()) {
        b.arg = Value(j.get<std::string>());
    } else if (j.is_null()) {
        b.arg = Value(static_cast<Object*>(nullptr));
    } else if (j.is_object()) {
        RefSpec spec;
        if (!ParseRef(j, spec, ctx)) return false;
        // A null object already has the Object kind, which lets CheckOperation judge the binding
        // now; the deferred step replaces it with the real object.
        b.arg = Value(static_cast<Object*>(nullptr));
        // The fix-up keeps this address, so the binding must not move or be destroyed before it
        // runs. The spec is copied because the local one is gone by then.
        EventBinding* target = &b;
        ctx.Defer([target, spec](ReadContext& c) {
            FieldScope inner(c, "arg");
            GameObject* o = ResolveRefObject(spec, c);
            if (!o) return;
            // Without a component name, the argument is the GameObject itself.
            if (spec.component.empty()) {
                target->arg = Value(static_cast<Object*>(o));
                return;
            }
            const TypeInfo* type = TypeRegistry::Get().Find(spec.component);
            if (!type) {
                c.Error("unknown component type '" + spec.component + "'");
                return;
            }
            Component* comp = o->GetComponent(*type);
            if (!comp) {
                c.Error("'" + o->Path() + "' (id '" + spec.id + "') has no " + spec.component);
                return;
            }
            target->arg = Value(static_cast<Object*>(comp));
        });
    } else {
        ctx.Error("expected true/false, a number, a string or a reference {\"ref\": \"id\"}, got " +
                  Describe(j));
        return false;
    }
    return true;
}

bool ReadBinding(const Json& j, EventBinding& b, ArgKind carried, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error(
            "expected a binding {\"target\": {\"ref\": \"id\"}, \"component\": \"Type\", \"operation\": "
            "\"Name\"}, got " +
            Describe(j));
        return false;
    }
    // Key problems are gathered before giving up, so one read reports them together. Returning
    // below also guarantees that the three required keys exist when they are accessed.
    bool ok = true;
    for (const auto& [key, value] : j.items())
        if (key != "target" && key != "component" && key != "operation" && key != "arg") {
            ctx.Error("unknown key '" + key + "' in a binding");
            ok = false;
        }
    for (const char* key : {"target", "component", "operation"})
        if (!j.contains(key)) {
            ctx.Error(std::string("a binding needs \"") + key + "\"");
            ok = false;
        }
    if (!ok) return false;

    RefSpec target;
    {
        FieldScope scope(ctx, "target");
        if (!ParseRef(j["target"], target, ctx)) return false;
    }
    if (!j["component"].is_string() || !j["operation"].is_string()) {
        ctx.Error("\"component\" and \"operation\" must be names");
        return false;
    }
    b.component = j["component"].get<std::string>();
    b.operation = j["operation"].get<std::string>();
    if (j.contains("arg") && !ReadArg(j["arg"], b, ctx)) return false;

    // "GameObject" is handled apart from the type registry, both here and in Call, with SetActive
    // as its one operation.
    bool onObject = b.component == kObjectTarget;
    if (onObject) {
        if (b.operation != "SetActive") {
            FieldScope scope(ctx, "operation");
            ctx.Error("a GameObject target offers only 'SetActive'");
            return false;
        }
        // With no "arg", a toggle's bool is accepted, while a click carries None and is refused
        // here.
        Value passed = b.hasArg ? b.arg : Probe(carried);
        if (passed.Kind() != ArgKind::Bool) {
            ctx.Error("'GameObject.SetActive' takes a bool");
            return false;
        }
    } else {
        const TypeInfo* type = TypeRegistry::Get().Find(b.component);
        if (!type) {
            FieldScope scope(ctx, "component");
            ctx.Error("unknown component type '" + b.component + "'");
            return false;
        }
        FieldScope scope(ctx, "operation");
        if (!CheckOperation(*type, b.operation, b.hasArg, b.arg, carried, ctx)) return false;
    }

    // The type and operation are settled by now, but whether this particular object has such a
    // component can be told only when it exists. The binding's address is captured, as in ReadArg.
    EventBinding* out = &b;
    ctx.Defer([out, target, onObject](ReadContext& c) {
        FieldScope scope(c, "target");
        GameObject* o = ResolveRefObject(target, c);
        if (!o) return;
        if (!onObject) {
            const TypeInfo* type = TypeRegistry::Get().Find(out->component);
            if (type && !o->GetComponent(*type)) {
                c.Error("'" + o->Path() + "' (id '" + target.id + "') has no " + out->component);
                return;
            }
        }
        // Set last, after the component was found, so a failed lookup leaves this step without
        // assigning a target.
        out->target = o;
    });
    return true;
}

// Produces the forms ReadArg accepts, so a written argument can be read back with the same kind.
Json WriteArg(const Value& v) {
    switch (v.Kind()) {
    case ArgKind::Bool:
        return v.AsBool();
    case ArgKind::Int:
        return v.AsInt();
    case ArgKind::Float:
        return v.AsFloat();
    case ArgKind::String:
        return v.AsString();
    case ArgKind::Object: {
        Object* o = v.AsObject();
        if (auto* go = dynamic_cast<GameObject*>(o)) return WriteRef(go);
        if (auto* c = dynamic_cast<Component*>(o)) {
            // A component is written as a reference to its owner plus its type name, which
            // ReadArg's fix-up resolves with GetComponent.
            Json r = WriteRef(&c->gameObject());
            r["component"] = c->GetType().name;
            return r;
        }
        // A null object becomes JSON null, which ReadArg turns back into a null object.
        return nullptr;
    }
    case ArgKind::None:
        break;
    }
    return nullptr;
}

} // namespace

// Nothing is checked here: a wrong component or operation name shows up only when Call runs.
EventBinding EventBinding::Make(GameObject* target, std::string component, std::string operation) {
    EventBinding b;
    b.target = target;
    b.component = std::move(component);
    b.operation = std::move(operation);
    return b;
}

EventBinding EventBinding::Make(GameObject* target, std::string component, std::string operation, Value arg) {
    EventBinding b = Make(target, std::move(component), std::move(operation));
    b.arg = std::move(arg);
    // The flag, not the value, makes Call prefer this argument; without it the event's own value
    // would be passed.
    b.hasArg = true;
    return b;
}

bool EventBinding::Call(const Value& carried, std::string_view where) const {
    GameObject* o = target.get();
    // Covers a target that never resolved as well as one destroyed since, before anything below
    // uses it.
    if (!o || o->IsDestroyed()) {
        Log::Error(where, ": the target of '", component, ".", operation, "' is gone");
        return false;
    }
    // The authored argument wins: with arg 3, a slider at 0.7 still passes 3.
    const Value& passed = hasArg ? arg : carried;
    if (component == kObjectTarget) {
        if (operation != "SetActive" || passed.Kind() != ArgKind::Bool) {
            Log::Error(where, ": '", o->Path(), "' offers only SetActive(bool), not '", operation, "'");
            return false;
        }
        o->SetActive(passed.AsBool());
        return true;
    }
    const TypeInfo* type = TypeRegistry::Get().Find(component);
    if (!type) {
        Log::Error(where, ": unknown component type '", component, "'");
        return false;
    }
    Component* c = o->GetComponent(*type);
    if (!c) {
        Log::Error(where, ": '", o->Path(), "' has no ", component, " for '", operation, "'");
        return false;
    }
    if (!c->CallOperation(operation, passed)) {
        Log::Error(where, ": the call of '", component, ".", operation, "' failed");
        return false;
    }
    return true;
}

bool ReadEventBindings(const Json& j, std::vector<EventBinding>& out, ArgKind carried, ReadContext& ctx) {
    // JSON null means no listeners: earlier bindings are dropped and the read succeeds.
    if (j.is_null()) {
        out.clear();
        return true;
    }
    // Filled in place: the deferred reference fix-ups hold these addresses.
    bool ok = ReadListInPlace(
        j, out, ctx, [&](const Json& e, EventBinding& b) { return ReadBinding(e, b, carried, ctx); },
        "a list of bindings");
    // A binding that failed its checks keeps no target, so it never runs half-built (and the vector
    // keeps its addresses for the fix-ups of the others).
    return ok;
}

Json WriteEventBindings(const std::vector<EventBinding>& bindings) {
    Json a = Json::array();
    for (const EventBinding& b : bindings) {
        GameObject* o = b.target.get();
        Json e = {{"target", o ? WriteRef(o) : Json(nullptr)},
                  {"component", b.component},
                  {"operation", b.operation}};
        // Written only when authored; an "arg" of null would be read back as a null object and
        // hide the event's own value.
        if (b.hasArg) e["arg"] = WriteArg(b.arg);
        a.push_back(std::move(e));
    }
    return a;
}

} // namespace engine
