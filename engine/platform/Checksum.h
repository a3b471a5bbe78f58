#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// The SHA-256 of `bytes` as 64 lower-case hex digits.
std::string Sha256Hex(std::span<const uint8_t> bytes);
// Whether `bytes` hash to `expectedHex` (any case); an empty or malformed expectation never matches.
bool MatchesSha256(std::span<const uint8_t> bytes, std::string_view expectedHex);

} // namespace engine
