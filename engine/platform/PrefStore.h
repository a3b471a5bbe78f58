#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A preference store in one SQLite file: integer and float values by key, each key holding one type.
// Every write is committed durably before it reports success.
//
// A file that fails its integrity check (not a database, damaged, of another layout) is renamed
// aside and a fresh one takes its place. A sound file that cannot be written just now (a full
// disk, a read-only file or folder, a lock) is kept as it is and read: values written meanwhile
// are held in memory, read back from there, and saved by the next write that reaches the disk.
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
    // Writing the other type replaces the key's value and type. True once the value is on disk.
    // False when it is refused (NaN) or held in memory because the file cannot be written now; see
    // IsHeld and lastError.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);

    const std::filesystem::path& directory() const { return directory_; }
    // True while writes reach the file.
    bool persistent() const { return writable_; }
    // A value written but not yet on disk.
    bool IsHeld(std::string_view key) const { return held_.find(key) != held_.end(); }
    size_t heldCount() const { return held_.size(); }
    // Why the last write that failed did not reach the disk.
    const std::string& lastError() const { return lastError_; }

private:
    struct Db;
    struct Value {
        bool isInt = true;
        long long integer = 0;
        double real = 0;
    };
    bool Write(std::string_view key, Value value);
    bool SaveHeld();
    bool CannotWrite(const std::string& reason);

    std::filesystem::path directory_;
    std::filesystem::path file_;
    std::unique_ptr<Db> db_; // writable, or read-only while the file cannot be written
    bool writable_ = false;
    bool warned_ = false;
    std::map<std::string, Value, std::less<>> held_;
    std::string lastError_;
};

} // namespace engine
