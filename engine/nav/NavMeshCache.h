#pragma once

#include "engine/nav/NavMeshBuilder.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

// Built nav meshes on disk, one file per scene, tagged with the hash of the input they were built
// from. A file for other input, or a damaged one, is simply not used.
class NavMeshCache {
public:
    // The file for a scene: its name restricted to letters, digits, '.', '_' and '-'.
    static std::filesystem::path FileFor(const std::filesystem::path& directory,
                                         const std::string& sceneName);

    // True when the file holds a mesh built from input `hash`; otherwise `why` says what was wrong
    // (missing, other input, damaged).
    static bool Read(const std::filesystem::path& file, uint64_t hash, NavMeshData& out, std::string& why);
    // Writes through a temporary file renamed into place; false (with `why`) when that fails.
    static bool Write(const std::filesystem::path& file, uint64_t hash, const NavMeshData& data,
                      std::string& why);
};

} // namespace engine
