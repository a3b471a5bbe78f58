/*
 * Stores a Template field as its path, or null when empty, and loads the template through the
 * context's library while the field is read.
 */
#pragma once

// Template fields: authored as the template file's content path.

#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/Fields.h"

namespace engine {

template <>
struct FieldCodec<Template> {
    static bool Read(const Json& j, Template& out, ReadContext& ctx) {
        if (j.is_null()) {
            out = {};
            return true;
        }
        if (!j.is_string()) {
            ctx.Error("expected a template path, got " + Describe(j));
            return false;
        }
        // The library pointer defaults to null in ReadContext, so it is tested before use.
        if (!ctx.library()) {
            ctx.Error("templates can only be named in content files");
            return false;
        }
        // Loaded into a local so that a failed load keeps the old template.
        Template t = ctx.library()->LoadTemplate(j.get<std::string>(), ctx);
        if (!t) return false;
        out = std::move(t);
        return true;
    }
    static Json Write(const Template& t) { return t ? Json(t.path()) : Json(nullptr); }
};

} // namespace engine
