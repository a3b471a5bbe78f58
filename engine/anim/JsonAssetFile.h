#pragma once

#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/ReadContext.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

// How an animation asset read from its own JSON file is named in messages and in the asset cache.
struct JsonAssetKind {
    const char* name;     // "clip"
    const char* plural;   // "clips"
    const char* cacheKey; // "clip:"
};

// Loads a JSON asset file of the content folder once: parses `path`, builds the asset with `build`
// (its errors name `path` as the file) and caches what it built. Null, with the problem in ctx,
// when there is no content folder, the file cannot be read or parsed, or `build` gives nothing.
std::shared_ptr<void>
LoadJsonAssetFile(const JsonAssetKind& kind, const std::string& path, ReadContext& ctx,
                  const std::function<std::shared_ptr<void>(const nlohmann::json&, ReadContext&)>& build);

template <class A>
std::shared_ptr<A>
LoadJsonAsset(const JsonAssetKind& kind, const std::string& path, ReadContext& ctx,
              const std::function<std::shared_ptr<A>(const nlohmann::json&, ReadContext&)>& build) {
    return std::static_pointer_cast<A>(LoadJsonAssetFile(
        kind, path, ctx,
        [&](const nlohmann::json& doc, ReadContext& c) -> std::shared_ptr<void> { return build(doc, c); }));
}

} // namespace engine
