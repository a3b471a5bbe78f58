#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kits {

struct AnalyticsSettings {
    // Where events are posted and remote values fetched; either may be empty (that half is off).
    std::string eventsUrl;
    std::string remoteConfigUrl;
    // Holds the event queue and the remote values, so both outlive a restart.
    std::filesystem::path folder;
    size_t maxQueued = 500; // the oldest events go first beyond this
    size_t batchSize = 50;
    // Failed sends wait this long, doubling up to the cap.
    double firstRetrySeconds = 5.0;
    double maxRetrySeconds = 600.0;
    // Wall-clock seconds (the remote values' cache spans runs); the system clock unless set.
    std::function<double()> wallClock;
};

// Fetch outcome codes as the game reads them.
enum class FetchStatus { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason { None = 0, Throttled = 1, Other = 2 };

// Our analytics and remote-values service. Events are kept in a queue file and posted in batches,
// and only once collection is enabled (the player's consent): before that nothing is recorded or
// sent. Remote values have defaults, are fetched into a cache file and become active when
// activated; active values last across runs. Nothing here blocks: requests go through the
// engine's web requests and their results land in Update or in a later frame.
class Analytics {
public:
    explicit Analytics(AnalyticsSettings settings);
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Some endpoint is set.
    bool configured() const { return !settings_.eventsUrl.empty() || !settings_.remoteConfigUrl.empty(); }

    void SetCollectionEnabled(bool enabled);
    bool collectionEnabled() const { return collecting_; }
    // Queues an event by name (letters, digits and '_', at most 40). False when collection is off or
    // the name is refused.
    bool LogEvent(std::string_view name);
    size_t queuedEvents() const { return queue_.size(); }
    // Sends what is due; call once a frame.
    void Update();

    // ---- remote values ----
    void SetDefaults(std::map<std::string, nlohmann::json> defaults);
    // Fetches unless the last fetch is younger than `cacheExpirationSeconds`, in which case the cached
    // answer counts as this fetch's. `done(status)` runs later on the main thread.
    void Fetch(double cacheExpirationSeconds, std::function<void(FetchStatus)> done);
    // The fetched values become the active ones (kept on disk); false when nothing new was fetched.
    bool Activate();
    // The active value for `key`, else its default, else null.
    nlohmann::json Value(const std::string& key) const;
    bool GetBool(const std::string& key) const;
    std::string GetString(const std::string& key) const;
    FetchStatus lastFetchStatus() const { return lastStatus_; }
    FetchFailureReason lastFailureReason() const { return lastReason_; }
    double throttledUntil() const { return throttledUntil_; }
    double lastFetchTime() const { return fetchTime_; }

    static bool IsValidEventName(std::string_view name);

private:
    double Wall() const;
    void LoadQueue();
    void SaveQueue() const;
    void LoadValues();
    void SaveValues() const;
    void SendBatch();
    std::string NewEventId();

    AnalyticsSettings settings_;
    bool collecting_ = false;
    std::vector<nlohmann::json> queue_;
    std::mt19937_64 idSource_{std::random_device{}()};
    bool sending_ = false;
    double retryDelay_ = 0.0;
    std::chrono::steady_clock::time_point nextSend_{};

    std::map<std::string, nlohmann::json> defaults_;
    nlohmann::json fetched_ = nlohmann::json::object();
    nlohmann::json active_ = nlohmann::json::object();
    bool fetchedUnactivated_ = false;
    double fetchTime_ = 0.0;
    FetchStatus lastStatus_ = FetchStatus::Success;
    FetchFailureReason lastReason_ = FetchFailureReason::None;
    double throttledUntil_ = 0.0;
    std::vector<std::function<void()>> deferred_;
    // Requests in flight hold this; once the service is gone their answers are dropped.
    std::shared_ptr<Analytics*> self_;
};

} // namespace kits
