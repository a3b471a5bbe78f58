#pragma once

#include <filesystem>
#include <string>

namespace test {

// The repository and the build folder, for fixtures and for running the built programs.
std::filesystem::path SourceDir();
std::filesystem::path BinaryDir();
std::filesystem::path Fixture(const std::string& relative);

// A fresh empty folder, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

// Runs a shell command and returns its exit code, with stdout and stderr together in `output`.
int RunCommand(const std::string& command, std::string& output);

} // namespace test
