/*
 * Gives static access to one process-wide preference store, created on first use and guarded by a
 * mutex. Reads query the store under the lock. Writes other than NaN go through Set, which saves
 * under the lock, releases it and then reports the outcome to the event log. Open replaces the
 * store, while Close drops it and the chosen folder, so the next access falls back to the default
 * folder.
 */
#include "engine/platform/Prefs.h"

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/platform/PrefStore.h"

#include <SDL.h>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace engine {
namespace fs = std::filesystem;

namespace {

struct State {
    std::mutex mutex;
    std::optional<fs::path> directory;
    std::unique_ptr<PrefStore> store;
};

State& S() {
    static State s;
    return s;
}

// The caller must hold the mutex. Because the store is made here, even a plain read can create the
// folder and the file.
PrefStore& Store(State& s) {
    if (!s.store)
        s.store = std::make_unique<PrefStore>(s.directory ? *s.directory : Prefs::DefaultDirectory());
    return *s.store;
}

// Written after the lock is released: listeners may read preferences themselves.
void LogWrite(std::string_view key, std::string_view value) {
    std::string line = "pref ";
    line += key;
    line += " = ";
    line += value;
    EventLog::Write(line);
}

} // namespace

std::string Prefs::FormatFloat(float value) {
    char text[32];
    // At most six significant digits, without trailing zeros: 0.5 gives "0.5" and 1234567 gives
    // "1.23457e+06". The longest such text fits easily in the buffer.
    auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
    return std::string(text, end);
}

void Prefs::Open(const fs::path& directory) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // The old store is closed before the new one opens, so reopening the same folder does not put
    // two connections on one file.
    s.store.reset();
    s.directory = directory;
    Store(s);
}

void Prefs::Close() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.store.reset();
    s.directory.reset();
}

fs::path Prefs::DefaultDirectory() {
    // No organisation folder: the user's data folder holds one "CashConvoy" folder, not two.
    if (char* path = SDL_GetPrefPath("", "CashConvoy")) {
        std::string text = path;
        SDL_free(path);
        // SDL ends the path with a separator; the size check keeps a lone "/" from becoming empty.
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        const fs::path folder = text;
        // Has to run before a store opens in this folder, since opening creates the file whose
        // presence stops the move.
        KeepEarlierProgress(folder);
        return folder;
    }
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share/CashConvoy";
    Log::Warning("prefs: no home folder; keeping preferences in ./CashConvoy");
    return "CashConvoy";
}

void Prefs::KeepEarlierProgress(const fs::path& folder) {
    // Earlier builds kept the store one folder deeper, in CashConvoy/CashConvoy.
    const fs::path earlier = folder / "CashConvoy";
    const fs::path file = folder / PrefStore::FileName;
    std::error_code ec;
    // A store already in the new place wins, and the earlier one is then left untouched.
    if (!fs::is_regular_file(earlier / PrefStore::FileName, ec) || fs::exists(file, ec)) return;
    fs::rename(earlier / PrefStore::FileName, file, ec);
    if (ec) {
        Log::Warning("prefs: could not move the saved progress from ", earlier.string(), ": ", ec.message());
        return;
    }
    Log::Info("prefs: saved progress moved from ", earlier.string(), " to ", folder.string());
    fs::remove(earlier, ec); // only when nothing else is left in it
}

fs::path Prefs::Directory() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Asking for the folder does not open a store, though working out the default one may still
    // move earlier progress.
    if (s.store) return s.store->directory();
    return s.directory ? *s.directory : DefaultDirectory();
}

int Prefs::GetInt(std::string_view key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return Store(s).GetInt(key);
}

float Prefs::GetFloat(std::string_view key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return Store(s).GetFloat(key);
}

bool Prefs::HasKey(std::string_view key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return Store(s).HasKey(key);
}

namespace {
// A write that did not reach the disk is reported as such, never as "pref K = V".
template <class WriteTo>
void Set(std::string_view key, WriteTo&& write, const std::string& shown) {
    State& s = S();
    bool saved;
    std::string failure;
    {
        std::lock_guard lock(s.mutex);
        PrefStore& st = Store(s);
        saved = write(st);
        // Copied under the lock, because another thread's failed write could replace the text once
        // the lock is released.
        if (!saved) failure = st.lastError();
    }
    if (saved)
        LogWrite(key, shown);
    else
        EventLog::Write("pref " + std::string(key) + " not saved (" + shown + "): " + failure);
}
} // namespace

void Prefs::SetInt(std::string_view key, int value) {
    Set(
        key, [&](PrefStore& st) { return st.SetInt(key, value); }, std::to_string(value));
}

void Prefs::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) { // refused by the store, with its own log line; nothing to report
        State& s = S();
        std::lock_guard lock(s.mutex);
        Store(s).SetFloat(key, value);
        return;
    }
    // The store receives the float itself; only the logged text is rounded.
    Set(
        key, [&](PrefStore& st) { return st.SetFloat(key, value); }, FormatFloat(value));
}

} // namespace engine
