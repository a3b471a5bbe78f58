/*
 * Proves that a preference is on disk by the time its setter returns. A forked child writes
 * numbered keys and sends each number through a pipe after the write; the parent kills it with
 * SIGKILL, reopens the store and looks up every number it received. Keys and values follow from
 * the number alone, so no other data has to pass between the processes.
 */
#include "engine/platform/PrefStore.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using engine::PrefStore;

std::string Key(int i) { return "Key" + std::to_string(i); }
// Every key gets a different value, so one stored under the wrong key would be noticed.
int IntValue(int i) { return i * 7919 + 1; }
float FloatValue(int i) { return static_cast<float>(i) + 0.25f; }

// Writes keys until killed, reporting each one over `fd` once its write has returned.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& dir, int fd) {
    PrefStore store(dir);
    for (std::int32_t i = 0; i < 10'000'000; ++i) {
        // Odd numbers are stored as floats and even ones as ints; the check at the end relies on
        // the same split.
        bool ok = i % 2 ? store.SetFloat(Key(i), FloatValue(i)) : store.SetInt(Key(i), IntValue(i));
        if (!ok || ::write(fd, &i, sizeof i) != sizeof i) ::_exit(2);
    }
    ::_exit(0);
}

// A pipe may deliver fewer bytes than asked for, so this reads on until the number is whole. It
// returns false at the end of the pipe or on an error.
bool ReadReport(int fd, std::int32_t& value) {
    char* out = reinterpret_cast<char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        ssize_t n = ::read(fd, out + got, sizeof value - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

TEST(PrefStoreDurability, EveryReportedWriteSurvivesAKill) {
    test::TempDir dir;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        WriteUntilKilled(dir.path(), fds[1]);
    }
    ::close(fds[1]);

    std::vector<std::int32_t> reported;
    std::int32_t i;
    while (reported.size() < 300 && ReadReport(fds[0], i))
        reported.push_back(i);
    ASSERT_EQ(reported.size(), 300u) << "the writer stopped early";
    ::kill(child, SIGKILL);
    // Numbers still in the pipe were sent after their writes returned, so they count too. The loop
    // ends because the parent has closed its copy of the write end and the child's went with the
    // child.
    while (ReadReport(fds[0], i))
        reported.push_back(i);
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Had the child exited by itself, the test would say nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended before the kill";

    PrefStore store(dir.path());
    ASSERT_TRUE(store.persistent());
    for (size_t n = 0; n < reported.size(); ++n) {
        // Reports arrive without gaps from 0, so the position is also the key's number.
        ASSERT_EQ(reported[n], static_cast<std::int32_t>(n));
        int k = reported[n];
        if (k % 2)
            EXPECT_EQ(store.GetFloat(Key(k)), FloatValue(k)) << Key(k);
        else
            EXPECT_EQ(store.GetInt(Key(k)), IntValue(k)) << Key(k);
    }
}

} // namespace
