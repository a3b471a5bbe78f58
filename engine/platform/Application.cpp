/*
 * Holds process-wide application state: the identifier, the quit flag and an optional handler for
 * opening links. Identifiers and links are checked before use, and a refused one is logged with
 * its control characters replaced while the call returns false. An accepted link goes to the
 * installed handler or, without one, to SDL.
 */
#include "engine/platform/Application.h"

#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>

namespace engine {
namespace {

struct State {
    std::string identifier = "com.cashconvoy.game";
    Application::URLOpener opener;
    std::atomic<bool> quit{false};
};

// Built on first use, so code running during static initialisation can call it too.
State& S() {
    static State s;
    return s;
}

bool IsSafeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// A refused link is logged as it came, but its control characters must not start new log lines.
std::string Printable(std::string_view text) {
    std::string out(text);
    // The unsigned cast keeps bytes above 127, such as UTF-8 text, from counting as control
    // characters.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = '?';
    return out;
}

bool OpenWithSystem(const std::string& url) {
    // Without SDL video nothing can be shown, so the link is written to the event log and counts
    // as opened.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        EventLog::Write("open url " + url);
        return true;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Error("application: cannot open '", url, "': ", SDL_GetError());
        return false;
    }
    return true;
}

} // namespace

std::filesystem::path Application::PersistentDataPath() { return Prefs::Directory(); }

const std::string& Application::Identifier() { return S().identifier; }

bool Application::SetIdentifier(std::string_view identifier) {
    if (!IsSafeIdentifier(identifier)) {
        Log::Error("application: refused the identifier '", Printable(identifier),
                   "': only letters, digits, '.', '_' and '-' may form it");
        return false;
    }
    S().identifier = identifier;
    return true;
}

bool Application::IsSafeIdentifier(std::string_view text) {
    if (text.empty() || text.size() > 255) return false;
    // "." and ".." are path steps, not names.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c == '.'; })) return false;
    return std::all_of(text.begin(), text.end(), IsSafeChar);
}

bool Application::IsAllowedURL(std::string_view url) {
    constexpr std::string_view schemes[] = {"http://", "https://", "market://", "itms-apps://"};
    auto scheme = std::find_if(std::begin(schemes), std::end(schemes),
                               [url](std::string_view s) { return StartsWithNoCase(url, s); });
    if (scheme == std::end(schemes) || url.size() == scheme->size()) return false;
    // Spaces and control characters are refused anywhere in the link, while bytes above 127 pass.
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
}

bool Application::OpenURL(std::string_view url) {
    if (!IsAllowedURL(url)) {
        Log::Warning("application: refused to open '", Printable(url),
                     "': only http, https and store links open");
        return false;
    }
    std::string text(url);
    return S().opener ? S().opener(text) : OpenWithSystem(text);
}

Application::URLOpener Application::SetURLOpener(URLOpener opener) {
    // The old handler is moved out before it is overwritten, so a caller can put it back later.
    // Setting an empty one returns OpenURL to the system path.
    URLOpener previous = std::move(S().opener);
    S().opener = std::move(opener);
    return previous;
}

// Only raises a flag; it stays up until CancelQuit, and nothing here ends the process.
void Application::Quit() { S().quit = true; }
bool Application::QuitRequested() { return S().quit; }
void Application::CancelQuit() { S().quit = false; }

} // namespace engine
