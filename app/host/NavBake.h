#pragma once

#include <string>
#include <vector>

namespace app {

// The folder of the content that holds the scenes' nav meshes.
inline constexpr const char* kNavMeshFolder = "navmesh";

// Loads every scene of the content in `dir` as the game starts it and builds the nav mesh of each
// that has one into dir/navmesh, unless the file there was built from the same input already.
// With `checkOnly` nothing is written: the scenes whose file is missing or out of date are listed.
// 0 when every mesh is (or now is) up to date.
int BakeNavMeshes(const std::string& dir, bool checkOnly);

// The scenes (build paths) whose shipped nav mesh is missing or out of date.
std::vector<std::string> StaleNavMeshes(const std::string& dir);

} // namespace app
