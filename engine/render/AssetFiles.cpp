/*
 * Turns an asset's content path into a file and keeps loaded assets shared, using the context's
 * content library or else the current one; with no library, paths are taken as given and nothing
 * is shared.
 */
#include "engine/render/AssetFiles.h"

#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/ReadContext.h"

namespace engine {

namespace {
ContentLibrary* LibraryOf(ReadContext& ctx) {
    return ctx.library() ? ctx.library() : ContentLibrary::Current();
}
} // namespace

std::filesystem::path ResolveAssetFile(const std::string& path, ReadContext& ctx) {
    if (ContentLibrary* library = LibraryOf(ctx)) return library->Resolve(path, &ctx);
    if (path.empty()) {
        ctx.Error("empty asset path");
        return {};
    }
    return std::filesystem::path(path);
}

std::shared_ptr<void> LoadAssetOnce(const std::string& key, ReadContext& ctx,
                                    const std::function<std::shared_ptr<void>()>& load) {
    ContentLibrary* library = LibraryOf(ctx);
    if (library)
        if (auto found = library->FindAsset(key)) return found;
    auto loaded = load();
    // A failed load is not stored, so the next request for the key tries again.
    if (loaded && library) library->StoreAsset(key, loaded);
    return loaded;
}

} // namespace engine
