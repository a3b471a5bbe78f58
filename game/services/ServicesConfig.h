#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace game {

// Where the online services live, per build: content/config/services.json. An empty address turns
// that service off; a build without the file has every service off.
struct ServicesConfig {
    std::string eventsUrl;
    std::string remoteConfigUrl;
    // The cross-promotion server; the archive is <serverUrl>/<app id>.zip.
    std::string crossPromotionUrl;
    // The archive's SHA-256: an archive that does not match is never unpacked.
    std::string crossPromotionSha256;
    size_t crossPromotionMaxBytes = 8u << 20;
    int crossPromotionRefreshDays = 7;

    // The config of the running content, read once; or the one a test set.
    static const ServicesConfig& Get();
    static void Set(std::optional<ServicesConfig> config);
};

} // namespace game
