#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class ReadContext;

// Where a content path of an asset lives: inside the loaded content folder, or (no content loaded:
// tools and tests) as given. Empty, with an error in ctx, when the path is refused.
std::filesystem::path ResolveAssetFile(const std::string& path, ReadContext& ctx);

// Loads an asset once per content library: later fields naming the same path share it.
std::shared_ptr<void> LoadAssetOnce(const std::string& key, ReadContext& ctx,
                                    const std::function<std::shared_ptr<void>()>& load);

template <class A>
std::shared_ptr<A> LoadAssetOnce(const std::string& kind, const std::string& path, ReadContext& ctx,
                                 const std::function<std::shared_ptr<A>()>& load) {
    return std::static_pointer_cast<A>(
        LoadAssetOnce(kind + ":" + path, ctx, [&]() -> std::shared_ptr<void> { return load(); }));
}

} // namespace engine
