#pragma once

// How authored values become component fields. Include this in the .cpp that defines a type's
// Reflect function. A new kind of field gets a FieldCodec specialisation; an asset type gets an
// AssetLoader specialisation and is then usable as std::shared_ptr<Asset> fields.

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Type.h"
#include "engine/serialize/ReadContext.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

using Json = nlohmann::json;

// Short description of a JSON value for messages: got "heavy", got an array.
std::string Describe(const Json& j);

template <class F, class Enable = void>
struct FieldCodec; // no codec for this field type: add a specialisation

// True when the JSON number converts to R without overflowing to infinity.
template <class R>
bool FitsFloat(const Json& j) {
    if (!j.is_number_float()) return true;
    double v = j.get<double>();
    return std::fabs(v) <= static_cast<double>(std::numeric_limits<R>::max());
}

// ---- numbers, text ----

template <>
struct FieldCodec<bool> {
    static bool Read(const Json& j, bool& out, ReadContext& ctx) {
        if (!j.is_boolean()) {
            ctx.Error("expected true or false, got " + Describe(j));
            return false;
        }
        out = j.get<bool>();
        return true;
    }
    static Json Write(bool v) { return v; }
};

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct FieldCodec<I> {
    static bool Read(const Json& j, I& out, ReadContext& ctx) {
        using Limits = std::numeric_limits<I>;
        bool whole =
            j.is_number_integer() || (j.is_number_float() && std::trunc(j.get<double>()) == j.get<double>());
        if (!whole) {
            ctx.Error("expected a whole number, got " + Describe(j));
            return false;
        }
        bool inRange;
        if (j.is_number_unsigned())
            inRange = j.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max());
        else if (j.is_number_integer())
            inRange = std::cmp_greater_equal(j.get<std::int64_t>(), Limits::min()) &&
                      std::cmp_less_equal(j.get<std::int64_t>(), Limits::max());
        else // compared as doubles: the bounds are exact powers of two (max + 1) and so are exact
            inRange = j.get<double>() >= static_cast<double>(Limits::min()) &&
                      j.get<double>() < 2.0 * (static_cast<double>(Limits::max() / 2 + 1));
        if (!inRange) {
            ctx.Error("expected a whole number from " + std::to_string(Limits::min()) + " to " +
                      std::to_string(Limits::max()) + ", got " + Describe(j));
            return false;
        }
        if (j.is_number_unsigned())
            out = static_cast<I>(j.get<std::uint64_t>());
        else if (j.is_number_integer())
            out = static_cast<I>(j.get<std::int64_t>());
        else
            out = static_cast<I>(j.get<double>());
        return true;
    }
    static Json Write(I v) { return v; }
};

template <class R>
requires std::is_floating_point_v<R>
struct FieldCodec<R> {
    static bool Read(const Json& j, R& out, ReadContext& ctx) {
        if (!j.is_number()) {
            ctx.Error("expected a number, got " + Describe(j));
            return false;
        }
        if (!FitsFloat<R>(j)) {
            ctx.Error("number out of range, got " + Describe(j));
            return false;
        }
        out = j.get<R>();
        return true;
    }
    static Json Write(R v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(const Json& j, std::string& out, ReadContext& ctx) {
        if (!j.is_string()) {
            ctx.Error("expected a string, got " + Describe(j));
            return false;
        }
        out = j.get<std::string>();
        return true;
    }
    static Json Write(const std::string& v) { return v; }
};

// Enumerations are authored as their number.
template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
    static bool Read(const Json& j, E& out, ReadContext& ctx) {
        std::underlying_type_t<E> v{};
        if (!FieldCodec<std::underlying_type_t<E>>::Read(j, v, ctx)) return false;
        out = static_cast<E>(v);
        return true;
    }
    static Json Write(E v) { return static_cast<std::underlying_type_t<E>>(v); }
};

// ---- vectors, rotations, colours, layer masks ----

bool ReadFloats(const Json& j, float* out, size_t minCount, size_t maxCount, ReadContext& ctx, size_t& count);

template <>
struct FieldCodec<Vector2> {
    static bool Read(const Json& j, Vector2& out, ReadContext& ctx);
    static Json Write(Vector2 v) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vector3> {
    static bool Read(const Json& j, Vector3& out, ReadContext& ctx);
    static Json Write(Vector3 v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Vector4> {
    static bool Read(const Json& j, Vector4& out, ReadContext& ctx);
    static Json Write(Vector4 v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Euler degrees [x, y, z], or a quaternion [x, y, z, w].
template <>
struct FieldCodec<Quaternion> {
    static bool Read(const Json& j, Quaternion& out, ReadContext& ctx);
    static Json Write(Quaternion q) {
        Vector3 e = q.EulerAngles();
        return Json::array({e.x, e.y, e.z});
    }
};
// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static bool Read(const Json& j, Color& out, ReadContext& ctx);
    static Json Write(Color c) { return Json::array({c.r, c.g, c.b, c.a}); }
};
// A number (the bit set), or a list of layer names and numbers.
template <>
struct FieldCodec<LayerMask> {
    static bool Read(const Json& j, LayerMask& out, ReadContext& ctx);
    static Json Write(LayerMask m) { return m.value; }
};

// ---- lists ----

// Reads a JSON list into `out` with `read(element json, element)`, each element under its index in
// messages. `expected` names the list when `j` is not one. Elements are read in place: references
// inside them resolve to these addresses later, so `out` is sized once, before the first element.
template <class T, class ReadElement>
bool ReadListInPlace(const Json& j, std::vector<T>& out, ReadContext& ctx, ReadElement&& read,
                     const char* expected = "a list") {
    if (!j.is_array()) {
        ctx.Error(std::string("expected ") + expected + ", got " + Describe(j));
        return false;
    }
    out.clear();
    out.resize(j.size());
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        FieldScope scope(ctx, "[" + std::to_string(i) + "]");
        ok &= read(j[i], out[i]);
    }
    return ok;
}

template <class F>
struct FieldCodec<std::vector<F>> {
    static bool Read(const Json& j, std::vector<F>& out, ReadContext& ctx) {
        return ReadListInPlace(j, out, ctx,
                               [&](const Json& e, F& f) { return FieldCodec<F>::Read(e, f, ctx); });
    }
    static Json Write(const std::vector<F>& v) {
        Json a = Json::array();
        for (const auto& e : v)
            a.push_back(FieldCodec<F>::Write(e));
        return a;
    }
};

template <class F, size_t N>
struct FieldCodec<std::array<F, N>> {
    static bool Read(const Json& j, std::array<F, N>& out, ReadContext& ctx) {
        if (!j.is_array() || j.size() != N) {
            ctx.Error("expected a list of " + std::to_string(N) + ", got " + Describe(j));
            return false;
        }
        bool ok = true;
        for (size_t i = 0; i < N; ++i) {
            FieldScope scope(ctx, "[" + std::to_string(i) + "]");
            ok &= FieldCodec<F>::Read(j[i], out[i], ctx);
        }
        return ok;
    }
    static Json Write(const std::array<F, N>& v) {
        Json a = Json::array();
        for (const auto& e : v)
            a.push_back(FieldCodec<F>::Write(e));
        return a;
    }
};

// ---- plain records ----
// A struct with `static void Reflect(RecordBuilder<S>& r)` is authored as an object of its fields.

template <class S>
class RecordBuilder {
public:
    struct Entry {
        std::string name;
        std::function<bool(S&, const Json&, ReadContext&)> read;
        std::function<Json(const S&)> write;
    };
    template <class F>
    RecordBuilder& Field(std::string name, F S::*member) {
        entries.push_back({std::move(name),
                           [member](S& s, const Json& j, ReadContext& ctx) {
                               return FieldCodec<F>::Read(j, s.*member, ctx);
                           },
                           [member](const S& s) { return FieldCodec<F>::Write(s.*member); }});
        return *this;
    }
    std::vector<Entry> entries;
};

template <class S>
concept Record = std::is_class_v<S> && requires(RecordBuilder<S>& b) {
    S::Reflect(b);
};

template <class S>
const RecordBuilder<S>& RecordFields() {
    static const RecordBuilder<S> fields = [] {
        RecordBuilder<S> b;
        S::Reflect(b);
        return b;
    }();
    return fields;
}

template <Record S>
struct FieldCodec<S> {
    static bool Read(const Json& j, S& out, ReadContext& ctx) {
        if (!j.is_object()) {
            ctx.Error("expected an object, got " + Describe(j));
            return false;
        }
        bool ok = true;
        const auto& fields = RecordFields<S>();
        for (const auto& [key, value] : j.items()) {
            const typename RecordBuilder<S>::Entry* entry = nullptr;
            for (const auto& e : fields.entries)
                if (e.name == key) entry = &e;
            FieldScope scope(ctx, key);
            if (!entry) {
                ctx.Error("unknown field");
                ok = false;
                continue;
            }
            ok &= entry->read(out, value, ctx);
        }
        return ok;
    }
    static Json Write(const S& s) {
        Json o = Json::object();
        for (const auto& e : RecordFields<S>().entries)
            o[e.name] = e.write(s);
        return o;
    }
};

// ---- references to objects and components ----
// null, or {"ref": "id"} naming an object of the same file, optionally with "component": "Type"
// to pick a component other than the first of the field's type, and "path": "Child/Grandchild" to
// name an object below it (inside a template instance, whose own ids the file cannot see).

struct RefSpec {
    std::string id;
    std::string component;
    std::string path;
};
bool ParseRef(const Json& j, RefSpec& out, ReadContext& ctx);
GameObject* ResolveRefObject(const RefSpec& spec, ReadContext& ctx);
Json WriteRef(const GameObject* object);

template <class T>
requires std::is_base_of_v<Object, T>
struct FieldCodec<Ref<T>> {
    static bool Read(const Json& j, Ref<T>& out, ReadContext& ctx) {
        RefSpec spec;
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!ParseRef(j, spec, ctx)) return false;
        Ref<T>* target = &out;
        ctx.Defer([target, spec](ReadContext& c) {
            GameObject* o = ResolveRefObject(spec, c);
            if (!o) return;
            if constexpr (std::is_same_v<T, GameObject>) {
                *target = o;
            } else if constexpr (std::is_same_v<T, Transform>) {
                *target = &o->transform();
            } else {
                T* found = nullptr;
                if (!spec.component.empty()) {
                    const TypeInfo* type = TypeRegistry::Get().Find(spec.component);
                    if (!type) {
                        c.Error("unknown component type '" + spec.component + "'");
                        return;
                    }
                    found = dynamic_cast<T*>(o->GetComponent(*type));
                } else {
                    found = o->GetComponent<T>();
                }
                if (!found) {
                    c.Error("'" + o->Path() + "' (id '" + spec.id + "') has no " +
                            (spec.component.empty() ? std::string(T::TypeName) : spec.component));
                    return;
                }
                *target = found;
            }
        });
        return true;
    }
    static Json Write(const Ref<T>& r) {
        T* p = r.get();
        if (!p) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            return WriteRef(p);
        else
            return WriteRef(&p->gameObject());
    }
};

// ---- assets ----
// Specialise AssetLoader<A> with `static std::shared_ptr<A> Load(const std::string& path, ReadContext&)`
// to make std::shared_ptr<A> fields authored as a content path.

template <class A>
struct AssetLoader;

template <class A>
concept Asset = requires(const std::string& p, ReadContext& c) {
    { AssetLoader<A>::Load(p, c) } -> std::convertible_to<std::shared_ptr<A>>;
};

template <Asset A>
struct FieldCodec<std::shared_ptr<A>> {
    static bool Read(const Json& j, std::shared_ptr<A>& out, ReadContext& ctx) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_string()) {
            ctx.Error("expected a content path, got " + Describe(j));
            return false;
        }
        auto loaded = AssetLoader<A>::Load(j.get<std::string>(), ctx);
        if (!loaded) return false;
        out = std::move(loaded);
        return true;
    }
    static Json Write(const std::shared_ptr<A>& a) {
        if (!a) return nullptr;
        return a->path;
    }
};

// ---- the field declaration of TypeBuilder ----

template <class T>
template <class F, class C>
requires std::is_base_of_v<C, T> TypeBuilder<T>
&TypeBuilder<T>::Field(std::string name, F C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](Component& c, const Json& j, ReadContext& ctx) {
        FieldCodec<F>::Read(j, static_cast<T&>(c).*member, ctx);
    };
    f.write = [member](const Component& c) { return FieldCodec<F>::Write(static_cast<const T&>(c).*member); };
    info_.fields.push_back(std::move(f));
    return *this;
}

} // namespace engine
