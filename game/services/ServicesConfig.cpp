/*
 * Loads the service settings from JSON on first use and keeps them for later calls. Read starts
 * from the struct's defaults and replaces only values that are present and of the right type, so
 * callers get a usable struct even from a missing or broken file.
 */
#include "game/services/ServicesConfig.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/serialize/ContentLibrary.h"

#include <nlohmann/json.hpp>

namespace game {

namespace {
std::optional<ServicesConfig> g_config;

ServicesConfig Read() {
    ServicesConfig c;
    engine::ContentLibrary* content = engine::ContentLibrary::Current();
    // Get stores this result too, so content must be current before the first call or the defaults
    // remain until Set.
    if (!content) return c;
    std::filesystem::path file = content->root() / "config" / "services.json";
    if (!engine::Files::FileExists(file)) return c;
    auto bytes = engine::Files::ReadAllBytes(file);
    // With exceptions turned off, broken JSON gives a discarded value and an unreadable file gives
    // null. Neither is an object, so both end in the check below.
    nlohmann::json j = bytes ? nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false) : nlohmann::json();
    if (!j.is_object()) {
        engine::Log::Error(file.string(), ": not a JSON object; every online service stays off");
        return c;
    }
    // A missing key or a value that is not a string becomes an empty string, which for an address
    // means off.
    auto text = [](const nlohmann::json& o, const char* key) {
        return o.is_object() && o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
    };
    const nlohmann::json analytics = j.value("analytics", nlohmann::json::object());
    const nlohmann::json cp = j.value("crossPromotion", nlohmann::json::object());
    c.eventsUrl = text(analytics, "eventsUrl");
    c.remoteConfigUrl = text(analytics, "remoteConfigUrl");
    c.crossPromotionUrl = text(cp, "serverUrl");
    c.crossPromotionSha256 = text(cp, "archiveSha256");
    // A negative or fractional cap is ignored, leaving the default of 8 MiB.
    if (cp.is_object() && cp.contains("maxArchiveBytes") && cp["maxArchiveBytes"].is_number_unsigned())
        c.crossPromotionMaxBytes = cp["maxArchiveBytes"].get<size_t>();
    // Never less than one day: 0 or -3 becomes 1.
    if (cp.is_object() && cp.contains("refreshDays") && cp["refreshDays"].is_number_integer())
        c.crossPromotionRefreshDays = std::max(1, cp["refreshDays"].get<int>());
    return c;
}
} // namespace

const ServicesConfig& ServicesConfig::Get() {
    if (!g_config) g_config = Read();
    return *g_config;
}

// An empty optional makes the next Get read the file again. References from Get point into
// g_config, so they must not be kept across this call.
void ServicesConfig::Set(std::optional<ServicesConfig> config) { g_config = std::move(config); }

} // namespace game
