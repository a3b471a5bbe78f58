/*
 * Finds the repository's folders, makes throwaway ones, and reads, writes and runs things for
 * tests. The two root paths are compiled in through macros, so they do not depend on the folder a
 * test is started from.
 */
#include "support/TestSupport.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>

namespace test {

std::filesystem::path SourceDir() { return CONVOY_SOURCE_DIR; }
std::filesystem::path BinaryDir() { return CONVOY_BINARY_DIR; }
std::filesystem::path Fixture(const std::string& relative) {
    return SourceDir() / "tests/fixtures" / relative;
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int i = 0; i < 100; ++i) {
        auto candidate = base / ("convoy-test-" + std::to_string(rd()));
        // False means the name was already taken, so another name is tried. Only a folder made
        // here reaches path_, hence the destructor never deletes one that existed before.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

int RunCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0)
        output.append(buf.data(), n);
    int status = pclose(pipe);
    // A command that ends with `exit 3` gives 3; one killed by a signal has no exit code and gives
    // -1, as does a pipe that would not open.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace test
