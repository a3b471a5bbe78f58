/*
 * Turns a content path into a built, cached asset: the cache is asked first, and only a miss
 * resolves the path, parses the JSON and runs `build`. Failures are not cached, so a later call
 * tries again.
 */
#include "engine/anim/JsonAssetFile.h"
#include "engine/serialize/ContentFile.h"

#include <fstream>
#include <sstream>

namespace engine {

std::shared_ptr<void>
LoadJsonAssetFile(const JsonAssetKind& kind, const std::string& path, ReadContext& ctx,
                  const std::function<std::shared_ptr<void>(const nlohmann::json&, ReadContext&)>& build) {
    const std::string what = std::string(kind.name) + " '" + path + "': ";
    ContentLibrary* library = ctx.library();
    if (!library) {
        ctx.Error(what + kind.plural + " are loaded by path only from a content folder");
        return nullptr;
    }
    // The kind's prefix keeps asset types apart, since LoadJsonAsset casts the returned void
    // pointer unchecked.
    const std::string key = kind.cacheKey + path;
    if (auto cached = library->FindAsset(key)) return cached;
    std::filesystem::path full = library->Resolve(path, &ctx);
    if (full.empty()) return nullptr;
    nlohmann::json doc;
    std::string reason;
    if (!ReadJsonFile(full, doc, reason)) {
        ctx.Error(what + reason);
        return nullptr;
    }
    std::string file = ctx.file();
    // `build` may load further files that change the name; the old one is put back even when it
    // gives null.
    ctx.SetFile(path);
    auto asset = build(doc, ctx);
    ctx.SetFile(file);
    if (!asset) return nullptr;
    library->StoreAsset(key, asset);
    return asset;
}

} // namespace engine
