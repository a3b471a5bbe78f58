#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The preference store: the game's lasting state as integer and float values by key. Every write is
// durable when it returns. Reading an absent key, or a key of the other type, gives 0 / 0.0.
class Prefs {
public:
    // Opens the store in `directory` (created if needed). Until Open is called the store opens in
    // DefaultDirectory() on first use; Close also forgets the directory given to Open.
    static void Open(const std::filesystem::path& directory);
    static void Close();
    static std::filesystem::path DefaultDirectory();
    // Moves a store left in `folder`/CashConvoy by earlier builds up into `folder`, when `folder`
    // has none of its own.
    static void KeepEarlierProgress(const std::filesystem::path& folder);
    // The folder of the open store, or of the one that the next use opens.
    static std::filesystem::path Directory();

    static int GetInt(std::string_view key);
    static float GetFloat(std::string_view key);
    static bool HasKey(std::string_view key);
    // Each successful write also goes to the event log as "pref KEY = VALUE".
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);

    // A float as the event log shows it: up to 6 significant digits, no trailing zeros.
    static std::string FormatFloat(float value);
};

} // namespace engine
