#pragma once

// Readers of outside input, each run on arbitrary bytes: they may report errors, never crash, hang
// or leak. Used by the libFuzzer programs and by the replay driver that runs in the test suite.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

// The bytes as a scene file (and as a template file) of the shipped content, read and built.
void ContentFile(const std::uint8_t* data, std::size_t size);
// The bytes as a script of timed inputs, read and checked.
void ScriptFile(const std::uint8_t* data, std::size_t size);
// The bytes as the preference store's file, opened, read and written.
void PrefStoreFile(const std::uint8_t* data, std::size_t size);

using Target = void (*)(const std::uint8_t*, std::size_t);
// The target for a corpus folder's name ("content", "script", "prefs"); null if none.
Target TargetNamed(std::string_view name);

} // namespace fuzz
