#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

// The preference store: the game's lasting state as integer and float values by key. Every write is
// durable when it returns. Reading an absent key, or a key of the other type, gives 0 / 0.0.
class Prefs {
public:
    // Opens the store in `directory` (created if needed). Until Open is called the store opens in
    // DefaultDirectory() on first use.
    static void Open(const std::filesystem::path& directory);
    static void Close();
    static std::filesystem::path DefaultDirectory();
    static std::filesystem::path Directory();

    static int GetInt(std::string_view key);
    static float GetFloat(std::string_view key);
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static bool HasKey(std::string_view key);
};

} // namespace engine
