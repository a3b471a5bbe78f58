#pragma once

// Reading whole files and parsing JSON without trusting them: every failure is a reason string,
// nothing here throws, and no input can make the reader recurse without bound or allocate
// without bound.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Deepest nesting of lists and objects a content file may have, and of templates inside templates.
// Far beyond anything authored, far below what would exhaust the stack.
inline constexpr int kMaxContentDepth = 256;
// Largest file any loader reads whole.
inline constexpr std::uintmax_t kMaxContentFileBytes = std::uintmax_t{64} << 20;

// Reads the whole file. Refuses a missing file, a folder (or anything but a regular file), a file
// larger than `maxBytes` and a read error, with the reason in `reason`.
bool ReadWholeFile(const std::filesystem::path& file, std::string& out, std::string& reason,
                   std::uintmax_t maxBytes = kMaxContentFileBytes);
bool ReadWholeFile(const std::filesystem::path& file, std::vector<std::uint8_t>& out, std::string& reason,
                   std::uintmax_t maxBytes = kMaxContentFileBytes);

// Parses JSON. Refuses a syntax error, a number too large for a double and nesting deeper than
// kMaxContentDepth, with the reason in `reason`.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& reason);
// ReadWholeFile and ParseJson; a read failure's reason starts "cannot read: ".
bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& reason);

} // namespace engine
