#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The running application as the OS sees it: where its data lives, its identifier, links it opens
// and the request to quit.
class Application {
public:
    // The folder that holds the preference store; other lasting files go beside it.
    static std::filesystem::path PersistentDataPath();

    // The application identifier ("com.cashconvoy.game" unless set). It forms file names and URLs, so
    // only a safe identifier is taken; anything else is refused with a log line.
    static const std::string& Identifier();
    static bool SetIdentifier(std::string_view identifier);
    // Letters, digits, '.', '_' and '-' only; not empty, not only dots, at most 255 characters.
    static bool IsSafeIdentifier(std::string_view text);

    // http, https and store links ("market://", "itms-apps://") with something after the scheme and
    // no spaces or control characters.
    static bool IsAllowedURL(std::string_view url);
    // Opens an allowed link in the browser or store; anything else is refused with a log line and gives
    // false. Without a display the link goes to the event log as "open url <url>" instead.
    static bool OpenURL(std::string_view url);
    // Replaces what opens allowed links (tests); an empty opener restores the default. Returns the
    // previous one.
    using URLOpener = std::function<bool(const std::string& url)>;
    static URLOpener SetURLOpener(URLOpener opener);

    // Asks the host loop to end after this frame.
    static void Quit();
    static bool QuitRequested();
    // Clears a request (a host starting a new session).
    static void CancelQuit();
};

} // namespace engine
