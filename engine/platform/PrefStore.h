#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace engine {

// A preference store in one SQLite file: integer and float values by key, each key holding one type.
// Every write is committed durably before it returns. A file that cannot be used (not a database,
// damaged, of another layout) is renamed aside and a fresh one takes its place; when no file can be
// used at all the values live in memory for as long as the store does.
class PrefStore {
public:
    static constexpr std::string_view FileName = "prefs.sqlite";

    // Opens or creates `directory`/prefs.sqlite, creating the directory if needed.
    explicit PrefStore(const std::filesystem::path& directory);
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Absent keys, and keys that hold the other type, read as 0.
    int GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    bool HasKey(std::string_view key) const;
    // Writing the other type replaces the key's value and type. False (with a log line) when nothing
    // was stored.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);

    const std::filesystem::path& directory() const { return directory_; }
    // False when the values last only as long as this object.
    bool persistent() const { return persistent_; }

private:
    struct Db;
    std::filesystem::path directory_;
    std::unique_ptr<Db> db_;
    bool persistent_ = false;
};

} // namespace engine
