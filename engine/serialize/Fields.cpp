/*
 * Turns JSON values into vectors, rotations, colours, layer masks and object references, and
 * reports a bad value through the ReadContext before returning false. The vector, rotation and
 * colour codecs share ReadFloats for number lists. Each codec here assigns its output only once
 * the whole value has passed, so a failed read keeps the previous value. References take two
 * steps: ParseRef checks the shape during reading, and ResolveRefObject looks the id up later,
 * from a deferred fixup.
 */
#include "engine/serialize/Fields.h"

#include "engine/core/Engine.h"

namespace engine {

// Strings come back in quotes, so a message can tell the text "5" from the number 5. Numbers fall
// to the default branch and print as JSON.
std::string Describe(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "a list of " + std::to_string(j.size());
    case Json::value_t::string:
        return "\"" + j.get<std::string>() + "\"";
    case Json::value_t::boolean:
        return j.get<bool>() ? "true" : "false";
    default:
        return j.dump();
    }
}

bool ReadFloats(const Json& j, float* out, size_t minCount, size_t maxCount, ReadContext& ctx,
                size_t& count) {
    auto expected = [&] {
        return minCount == maxCount
                   ? "a list of " + std::to_string(minCount) + " numbers"
                   : "a list of " + std::to_string(minCount) + " to " + std::to_string(maxCount) + " numbers";
    };
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
        ctx.Error("expected " + expected() + ", got " + Describe(j));
        return false;
    }
    // All elements are checked before the first is stored, so a failure leaves out and count
    // untouched. FitsFloat turns away numbers such as 1e39, beyond the largest float of about
    // 3.4e38.
    for (const auto& e : j)
        if (!e.is_number() || !FitsFloat<float>(e)) {
            ctx.Error("expected " + expected() + ", got " + Describe(e) + " in the list");
            return false;
        }
    count = j.size();
    for (size_t i = 0; i < count; ++i)
        out[i] = j[i].get<float>();
    return true;
}

bool FieldCodec<Vector2>::Read(const Json& j, Vector2& out, ReadContext& ctx) {
    float v[2];
    size_t n;
    if (!ReadFloats(j, v, 2, 2, ctx, n)) return false;
    out = {v[0], v[1]};
    return true;
}

bool FieldCodec<Vector3>::Read(const Json& j, Vector3& out, ReadContext& ctx) {
    float v[3];
    size_t n;
    if (!ReadFloats(j, v, 3, 3, ctx, n)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

bool FieldCodec<Vector4>::Read(const Json& j, Vector4& out, ReadContext& ctx) {
    float v[4];
    size_t n;
    if (!ReadFloats(j, v, 4, 4, ctx, n)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool FieldCodec<Quaternion>::Read(const Json& j, Quaternion& out, ReadContext& ctx) {
    float v[4];
    size_t n;
    if (!ReadFloats(j, v, 3, 4, ctx, n)) return false;
    // An authored quaternion need not have unit length: [0, 0, 0, 2] is stored as [0, 0, 0, 1].
    out = n == 3 ? Quaternion::Euler(v[0], v[1], v[2]) : Quaternion(v[0], v[1], v[2], v[3]).Normalized();
    return true;
}

bool FieldCodec<Color>::Read(const Json& j, Color& out, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1, so the six-digit form is opaque.
            float c[4] = {0, 0, 0, 1};
            bool ok = true;
            // i steps over digit pairs and i / 2 is the channel. In "#ff8000", i = 2 reads '8' and
            // '0' and gives green 128 / 255, about 0.5. Seven characters end the loop after i = 4,
            // nine after i = 6.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {c[0], c[1], c[2], c[3]};
                return true;
            }
        }
        ctx.Error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + Describe(j));
        return false;
    }
    float v[4] = {0, 0, 0, 1};
    size_t n;
    if (!ReadFloats(j, v, 3, 4, ctx, n)) return false;
    out = {v[0], v[1], v[2], n == 4 ? v[3] : 1.0f};
    return true;
}

bool FieldCodec<LayerMask>::Read(const Json& j, LayerMask& out, ReadContext& ctx) {
    // A bare number is the mask itself, so 5 selects layers 0 and 2, while a 5 inside a list means
    // layer 5.
    if (j.is_number_integer()) {
        if (j.get<int64_t>() < 0 || j.get<uint64_t>() > 0xffffffffu) {
            ctx.Error("a layer mask number is 32 bits, got " + Describe(j));
            return false;
        }
        out = LayerMask(static_cast<uint32_t>(j.get<uint64_t>()));
        return true;
    }
    if (!j.is_array()) {
        ctx.Error("expected a layer mask (a number or a list of layers), got " + Describe(j));
        return false;
    }
    uint32_t bits = 0;
    for (const auto& e : j) {
        // Stays -1 for a number outside 0..31, a value of another type, or a name read while no
        // engine is current, so they all reach the one error below. That check also keeps the
        // shift within 32 bits.
        int layer = -1;
        if (e.is_number_integer())
            layer = e.get<int64_t>() < 0 || e.get<int64_t>() > 31 ? -1 : static_cast<int>(e.get<int64_t>());
        else if (e.is_string() && Engine::HasCurrent())
            layer = Engine::Current().NameToLayer(e.get<std::string>());
        if (layer < 0 || layer > 31) {
            ctx.Error("unknown layer " + Describe(e));
            return false;
        }
        // [0, 3] gives 1 | 8 = 9. Repeated layers change nothing, and an empty list gives an empty
        // mask.
        bits |= 1u << layer;
    }
    out = LayerMask(bits);
    return true;
}

// Null is an error here, so the caller has to handle it first. The spec is filled in step by step
// and may be half written when this returns false.
bool ParseRef(const Json& j, RefSpec& out, ReadContext& ctx) {
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) {
        ctx.Error("expected null or a reference {\"ref\": \"id\"}, got " + Describe(j));
        return false;
    }
    // Unknown keys are refused so that a misspelt optional key is reported rather than silently
    // ignored.
    for (const auto& [key, value] : j.items())
        if (key != "ref" && key != "component" && key != "path") {
            ctx.Error("unknown key '" + key + "' in a reference");
            return false;
        }
    out.id = j["ref"].get<std::string>();
    if (j.contains("component")) {
        if (!j["component"].is_string()) {
            ctx.Error("a reference's \"component\" must be a type name");
            return false;
        }
        out.component = j["component"].get<std::string>();
    }
    if (j.contains("path")) {
        // The type test comes first because get<std::string>() throws on other types. An empty
        // path is refused because an empty RefSpec::path means that none was given.
        if (!j["path"].is_string() || j["path"].get<std::string>().empty()) {
            ctx.Error("a reference's \"path\" must name a child, \"Child/Grandchild\"");
            return false;
        }
        out.path = j["path"].get<std::string>();
    }
    return true;
}

// Needs the scope that was current when the reference was read, which RunDeferred restores.
// Returns null only after reporting why, so callers need no message of their own.
GameObject* ResolveRefObject(const RefSpec& spec, ReadContext& ctx) {
    auto scope = ctx.scope();
    if (scope) {
        auto it = scope->objects.find(spec.id);
        if (it != scope->objects.end()) {
            if (spec.path.empty()) return it->second;
            if (Transform* child = it->second->transform().Find(spec.path)) return &child->gameObject();
            ctx.Error("'" + it->second->Path() + "' (id '" + spec.id + "') has no child '" + spec.path + "'");
            return nullptr;
        }
    }
    ctx.Error("no object with id '" + spec.id + "' in this file");
    return nullptr;
}

// A null object becomes JSON null, which the Ref codec reads back as an empty reference.
Json WriteRef(const GameObject* object) {
    if (!object) return nullptr;
    return Json{{"ref", object->Path()}};
}

} // namespace engine
