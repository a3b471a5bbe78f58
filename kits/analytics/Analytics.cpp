/*
 * Keeps a queue of named events on disk and posts it in batches; separately, it fetches, caches
 * and serves remote JSON values. LogEvent appends and saves, while Update runs postponed callbacks
 * and then lets SendBatch post from the front of the queue; the reply either removes events or
 * sets a growing delay. Fetch fills fetched_, Activate copies that into active_, and Value looks
 * in active_ before defaults_. Replies reach the object through a weak pointer to self_, so it may
 * be destroyed while requests are out.
 */
#include "kits/analytics/Analytics.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace kits {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr const char* kQueueFile = "events.json";
constexpr const char* kValuesFile = "remote-values.json";
constexpr size_t kMaxEventName = 40;
constexpr size_t kMaxValuesBytes = 64 * 1024;
// A server that asks us to slow down is left alone this long.
constexpr double kThrottleSeconds = 60.0;

std::optional<json> ReadJson(const fs::path& file) {
    if (!engine::Files::FileExists(file)) return std::nullopt;
    auto bytes = engine::Files::ReadAllBytes(file);
    if (!bytes) return std::nullopt;
    // With exceptions turned off, a parse error yields a discarded value, which the check below
    // turns into an empty result.
    json parsed = json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (parsed.is_discarded()) {
        engine::Log::Warning("analytics: ", file.string(), " is not valid JSON; starting afresh");
        return std::nullopt;
    }
    return parsed;
}
} // namespace

// The folder is created before anything reads or writes in it. LoadQueue may already call
// NewEventId, which works because idSource_ is initialised before this body runs.
Analytics::Analytics(AnalyticsSettings settings) : settings_(std::move(settings)), self_(std::make_shared<Analytics*>(this)) {
    if (!settings_.folder.empty()) engine::Files::CreateDirectory(settings_.folder);
    LoadQueue();
    LoadValues();
}

// Nulling the pointer, not just releasing it, also stops a reply handler that has already locked
// its weak pointer.
Analytics::~Analytics() { *self_ = nullptr; }

// Event times, cache age and throttling use this clock because its values still mean something in
// a later run. The send delay uses steady_clock instead, which a change of system time does not
// shift.
double Analytics::Wall() const {
    if (settings_.wallClock) return settings_.wallClock();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string Analytics::NewEventId() {
    // Room for sixteen hex digits and the terminating zero; small numbers are padded, so 255
    // becomes 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(idSource_()));
    return text;
}

bool Analytics::IsValidEventName(std::string_view name) {
    if (name.empty() || name.size() > kMaxEventName) return false;
    // The parameter is unsigned char because isalnum is undefined for negative values, which a
    // plain char can hold.
    return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Turning collection off keeps the queue and only stops new events and new batches. Turning it on
// clears the wait but not retryDelay_, so another failure goes on doubling from the earlier delay.
void Analytics::SetCollectionEnabled(bool enabled) {
    collecting_ = enabled;
    // Events kept from an earlier run go out as soon as they may.
    if (enabled) nextSend_ = {};
}

bool Analytics::LogEvent(std::string_view name) {
    if (!collecting_) return false;
    if (!IsValidEventName(name)) {
        engine::Log::Warning("analytics: event name '", name, "' refused");
        return false;
    }
    // A send that timed out may still have arrived; the id lets the collector drop the second copy.
    queue_.push_back({{"name", std::string(name)}, {"time", Wall()}, {"id", NewEventId()}});
    // Drops the whole excess, not just one event, because LoadQueue does not trim what it reads.
    // With maxQueued at 500 and 503 events queued, the first three go.
    if (queue_.size() > settings_.maxQueued) queue_.erase(queue_.begin(), queue_.end() - static_cast<long>(settings_.maxQueued));
    SaveQueue();
    return true;
}

void Analytics::Update() {
    std::vector<std::function<void()>> due;
    // Swapping first lets a callback call Fetch again: its new entry lands in the emptied
    // deferred_ and waits for the next Update, and the vector being looped over stays unchanged.
    due.swap(deferred_);
    for (auto& f : due)
        f();
    if (collecting_ && !sending_ && !queue_.empty() && !settings_.eventsUrl.empty() &&
        std::chrono::steady_clock::now() >= nextSend_)
        SendBatch();
}

void Analytics::SendBatch() {
    size_t count = std::min(queue_.size(), settings_.batchSize);
    json body = {{"events", json::array()}};
    for (size_t i = 0; i < count; ++i)
        body["events"].push_back(queue_[i]);
    engine::WebRequest r;
    r.method = "POST";
    r.url = settings_.eventsUrl;
    r.headers = {"Content-Type: application/json"};
    r.body = body.dump();
    r.maxBytes = 4096;
    // Set before Send so that it cannot overwrite the reset done in the reply handler; while it is
    // true, Update starts no second batch.
    sending_ = true;
    std::weak_ptr<Analytics*> weak = self_;
    engine::WebRequests::Get().Send(std::move(r), [weak, count](const engine::WebRequest& done) {
        auto self = weak.lock();
        if (!self || !*self) return;
        Analytics& a = **self;
        a.sending_ = false;
        if (done.succeeded()) {
            a.queue_.erase(a.queue_.begin(), a.queue_.begin() + static_cast<long>(std::min(count, a.queue_.size())));
            a.SaveQueue();
            a.retryDelay_ = 0.0;
            // A success lifts the wait, so a backlog drains without pauses: with the default batch
            // size, 120 events go out as 50, 50 and 20.
            a.nextSend_ = {};
            return;
        }
        // With the defaults the waits run 5, 10, 20, 40, 80, 160, 320 and then 600 seconds, since
        // 640 is over the cap.
        a.retryDelay_ = a.retryDelay_ <= 0.0 ? a.settings_.firstRetrySeconds
                                             : std::min(a.retryDelay_ * 2.0, a.settings_.maxRetrySeconds);
        a.nextSend_ = std::chrono::steady_clock::now() +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(a.retryDelay_));
        engine::Log::Info("analytics: ", a.queue_.size(), " events kept; next try in ", a.retryDelay_, " s");
    });
}

void Analytics::LoadQueue() {
    if (settings_.folder.empty()) return;
    auto data = ReadJson(settings_.folder / kQueueFile);
    if (!data || !data->is_array()) return;
    for (json& e : *data)
        if (e.is_object() && e.contains("name") && e["name"].is_string() && IsValidEventName(e["name"].get<std::string>())) {
            if (!e.contains("id") || !e["id"].is_string()) e["id"] = NewEventId();
            queue_.push_back(std::move(e));
        }
}

void Analytics::SaveQueue() const {
    if (settings_.folder.empty()) return;
    engine::Files::WriteAllBytes(settings_.folder / kQueueFile, json(queue_).dump());
}

// ---- remote values ----

void Analytics::LoadValues() {
    if (settings_.folder.empty()) return;
    auto data = ReadJson(settings_.folder / kValuesFile);
    if (!data || !data->is_object()) return;
    // Each field is checked for its type on its own; a missing or wrong one keeps the member's
    // initial value.
    if (data->contains("active") && (*data)["active"].is_object()) active_ = (*data)["active"];
    if (data->contains("fetched") && (*data)["fetched"].is_object()) fetched_ = (*data)["fetched"];
    if (data->contains("fetchTime") && (*data)["fetchTime"].is_number()) fetchTime_ = (*data)["fetchTime"];
    if (data->contains("unactivated") && (*data)["unactivated"].is_boolean()) fetchedUnactivated_ = (*data)["unactivated"];
}

void Analytics::SaveValues() const {
    if (settings_.folder.empty()) return;
    json data = {{"active", active_}, {"fetched", fetched_}, {"fetchTime", fetchTime_}, {"unactivated", fetchedUnactivated_}};
    engine::Files::WriteAllBytes(settings_.folder / kValuesFile, data.dump(2));
}

// Replaces the whole set rather than merging. Defaults are not written by SaveValues, so they have
// to be set again in each run.
void Analytics::SetDefaults(std::map<std::string, json> defaults) { defaults_ = std::move(defaults); }

void Analytics::Fetch(double cacheExpirationSeconds, std::function<void(FetchStatus)> done) {
    // Outcomes known without a request are still reported through deferred_, so `done` does not
    // run inside Fetch itself but in the next Update.
    auto finish = [this, done](FetchStatus status, FetchFailureReason reason) {
        lastStatus_ = status;
        lastReason_ = reason;
        deferred_.push_back([done, status] {
            if (done) done(status);
        });
    };
    double now = Wall();
    if (settings_.remoteConfigUrl.empty()) return finish(FetchStatus::Failure, FetchFailureReason::Other);
    if (now < throttledUntil_) return finish(FetchStatus::Failure, FetchFailureReason::Throttled);
    // A zero fetchTime_ means nothing was fetched yet, and a negative age means the clock was set
    // back; both lead to a request. With a fetch at 1000, the time now 1500 and an expiration of
    // 600, the cached answer counts.
    if (fetchTime_ > 0.0 && now - fetchTime_ >= 0.0 && now - fetchTime_ < cacheExpirationSeconds)
        return finish(FetchStatus::Success, FetchFailureReason::None);
    lastStatus_ = FetchStatus::Pending;
    engine::WebRequest r;
    r.url = settings_.remoteConfigUrl;
    r.maxBytes = kMaxValuesBytes;
    std::weak_ptr<Analytics*> weak = self_;
    engine::WebRequests::Get().Send(std::move(r), [weak, done](const engine::WebRequest& answer) {
        auto self = weak.lock();
        if (!self || !*self) return;
        Analytics& a = **self;
        FetchFailureReason reason = FetchFailureReason::None;
        if (answer.httpError && answer.status == 429) {
            reason = FetchFailureReason::Throttled;
            // Held in memory only, so a restart forgets the throttle.
            a.throttledUntil_ = a.Wall() + kThrottleSeconds;
        } else if (!answer.succeeded()) {
            reason = FetchFailureReason::Other;
        } else {
            json values = json::parse(answer.text(), nullptr, false);
            if (values.is_discarded() || !values.is_object()) {
                engine::Log::Warning("analytics: the remote values are not a JSON object");
                reason = FetchFailureReason::Other;
            } else {
                a.fetched_ = std::move(values);
                a.fetchTime_ = a.Wall();
                // Saved along with the values, so a fetch from one run can still be activated in
                // the next.
                a.fetchedUnactivated_ = true;
                a.SaveValues();
            }
        }
        FetchStatus status = reason == FetchFailureReason::None ? FetchStatus::Success : FetchStatus::Failure;
        a.lastStatus_ = status;
        a.lastReason_ = reason;
        // Called last, so the callback already sees the new status and reason and can call
        // Activate directly.
        if (done) done(status);
    });
}

bool Analytics::Activate() {
    if (!fetchedUnactivated_) return false;
    // A copy, so fetched_ stays filled; the cleared flag makes further calls return false until
    // another fetch succeeds.
    active_ = fetched_;
    fetchedUnactivated_ = false;
    SaveValues();
    return true;
}

json Analytics::Value(const std::string& key) const {
    // Presence decides, not content: an active key holding null hides its default. The check also
    // matters because indexing a const json needs an existing key.
    if (active_.contains(key)) return active_[key];
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return nullptr;
}

bool Analytics::GetBool(const std::string& key) const {
    json v = Value(key);
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    // Strings must match exactly, so "True" or "yes" reads as false, as do null, arrays and
    // objects.
    if (v.is_string()) return v.get<std::string>() == "true" || v.get<std::string>() == "1";
    return false;
}

std::string Analytics::GetString(const std::string& key) const {
    json v = Value(key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    // Other types come back as JSON text: true gives "true", 3 gives "3".
    return v.dump();
}

} // namespace kits
