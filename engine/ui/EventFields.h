#pragma once

// How UI event lists are authored. Include in the .cpp whose Reflect declares UIEvent fields.

#include "engine/serialize/Fields.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// Reads a list of bindings. `carried` is the kind of value the event passes (None for a click). Each
// binding is checked against the operations its component type declares; the target object is checked
// once the file's objects exist.
bool ReadEventBindings(const Json& j, std::vector<EventBinding>& out, ArgKind carried, ReadContext& ctx);
Json WriteEventBindings(const std::vector<EventBinding>& bindings);

template <class... A>
struct FieldCodec<UIEvent<A...>> {
    static bool Read(const Json& j, UIEvent<A...>& out, ReadContext& ctx) {
        return ReadEventBindings(j, out.bindings, UIEvent<A...>::Carried, ctx);
    }
    static Json Write(const UIEvent<A...>& e) { return WriteEventBindings(e.bindings); }
};

} // namespace engine
