#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

// Files and folders. Failures are logged with the path and the reason and reported by the result;
// nothing here throws.
class Files {
public:
    static bool FileExists(const std::filesystem::path& path);
    static bool DirectoryExists(const std::filesystem::path& path);

    static std::optional<std::vector<std::uint8_t>> ReadAllBytes(const std::filesystem::path& path);
    // Writes to a temporary file beside `path` and renames it into place, so a reader (or a crash)
    // sees the old contents or the new ones, never a part. The folder must exist.
    static bool WriteAllBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
    static bool WriteAllBytes(const std::filesystem::path& path, std::string_view bytes);

    // Creates the folder and any missing parents; true if it exists afterwards.
    static bool CreateDirectory(const std::filesystem::path& path);
    // Deletes the folder and everything in it (links are removed, not followed); true if it is gone
    // afterwards, also when it was never there. Refuses an empty path and a filesystem root.
    static bool DeleteDirectory(const std::filesystem::path& path);
};

} // namespace engine
