#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// What the command line asked for.
struct Options {
    enum class Command { Play, Validate, BakeNavMesh, Help };
    Command command = Command::Play;
    bool headless = false;
    std::string contentDir; // empty: the shipped content
    int scene = 0;
    std::optional<long long> frames;
    std::optional<double> seconds;
    double dt = 1.0 / 60.0;
    std::string prefsDir;
    std::string scriptFile;
    bool log = false;
    std::string screenshotFile;
    long long screenshotFrame = -1;
    bool checkOnly = false;       // bake-navmesh --check
    std::optional<uint32_t> seed; // the run's randomness; none: a new game every time
};

// Parses argv; on a bad command line returns nullopt and sets `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();
std::string DefaultContentDir();

} // namespace app
