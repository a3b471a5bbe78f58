/*
 * Wraps C, POSIX and std::filesystem calls so that failures of reading, writing, creating and
 * deleting become a log line and a false or empty result; the two existence checks turn errors
 * into a silent false. Both write overloads share one path: fill a uniquely named sibling file,
 * fsync it, rename it over the target, then fsync the folder. A failure up to and including the
 * rename unlinks the sibling and leaves the target as it was.
 */
#include "engine/platform/Files.h"

#include "engine/core/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string Reason(int error) { return std::strerror(error); }

bool WriteFully(int fd, const std::uint8_t* data, size_t size) {
    // write may take fewer bytes than asked, so the loop moves on by what was taken. EINTR means a
    // signal came before any byte was written, so the same range is tried again.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Makes a rename in `directory` survive a crash; best effort, as not every filesystem allows it.
void SyncDirectory(const fs::path& directory) {
    // A bare name such as "a.txt" has an empty parent path, which stands for the current folder.
    int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool Files::FileExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool Files::DirectoryExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::optional<std::vector<std::uint8_t>> Files::ReadAllBytes(const fs::path& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        Log::Error("files: cannot read '", path.string(), "': ", Reason(errno));
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    // fread gives 0 both at the end and on an error; ferror tells them apart, and errno is kept
    // before fclose can change it.
    int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (error) {
        Log::Error("files: cannot read '", path.string(), "': ", Reason(error));
        return std::nullopt;
    }
    return bytes;
}

bool Files::WriteAllBytes(const fs::path& path, std::string_view bytes) {
    return WriteAllBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool Files::WriteAllBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
    static std::atomic<unsigned> counter{0};
    fs::path temp = path;
    // The process id keeps processes apart and the counter keeps threads and repeated calls apart:
    // in process 12 the first write to a.txt uses a.txt.tmp-12-0.
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("files: cannot write '", path.string(), "': ", Reason(errno));
        return false;
    }
    bool written = WriteFully(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    int error = errno;
    // A failed close is recorded only when the earlier steps worked, so the log names the first
    // error.
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temp.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temp.c_str());
        Log::Error("files: cannot write '", path.string(), "': ", Reason(error));
        return false;
    }
    SyncDirectory(path.parent_path());
    return true;
}

bool Files::CreateDirectory(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path, ec)) {
        Log::Error("files: cannot create the folder '", path.string(),
                   "': ", ec ? ec.message() : "a file is in the way");
        return false;
    }
    return true;
}

bool Files::DeleteDirectory(const fs::path& path) {
    std::error_code ec;
    // Resolved before the root check, so that "/usr/.." is recognised as "/".
    fs::path full = path.empty() ? fs::path() : fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (path.empty() || ec || full == full.root_path()) {
        Log::Error("files: refused to delete the folder '", path.string(), "'");
        return false;
    }
    // Looks at the link itself, so a dangling link still counts as present and is removed.
    auto status = fs::symlink_status(path, ec);
    if (!fs::exists(status)) return true;
    if (!fs::is_directory(status) && !fs::is_symlink(status)) {
        Log::Error("files: cannot delete the folder '", path.string(), "': it is not a folder");
        return false;
    }
    fs::remove_all(path, ec);
    if (ec) {
        Log::Error("files: cannot delete the folder '", path.string(), "': ", ec.message());
        return false;
    }
    return true;
}

} // namespace engine
