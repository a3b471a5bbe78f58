// Without libFuzzer: replays every file of the corpus through its reader, then tries mutations of
// them (flipped, inserted and dropped bytes, cut and spliced files) for a time budget, from a
// fixed seed so that a failure repeats.
//
//   convoy_fuzz_replay [--seconds S] CORPUS_DIR   (CORPUS_DIR holds content/, script/ and prefs/)

#include "FuzzTargets.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The input being tried, written out if it brings the program down so that it can be replayed.
const Bytes* gCurrent = nullptr;
const char* gCurrentTarget = "";

// Runs inside a signal handler with the heap possibly broken, so it keeps to a stack buffer and
// plain open and write calls instead of strings or streams. When no input is being tried it just
// passes the signal on.
void SaveCurrentAndDie(int sig) {
    if (gCurrent) {
        char name[64] = "fuzz-crash-";
        // strncat adds a terminator beyond its count, so one byte is held back: 64 - 11 - 1 leaves
        // 52 for the name.
        std::strncat(name, gCurrentTarget, sizeof name - std::strlen(name) - 1);
        int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ssize_t ignored = ::write(fd, gCurrent->data(), gCurrent->size());
            (void)ignored;
            ::close(fd);
        }
        const char note[] = "fuzz: crashed; the input is in ./fuzz-crash-<target>\n";
        ssize_t ignored = ::write(2, note, sizeof note - 1);
        (void)ignored;
    }
    // Raising the signal again with its default action ends the process by that signal, so the
    // caller sees a crash and not a normal exit.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Copies one input and makes 1 to 8 random edits to it. The corpus must not be empty, which main
// checks for each set. The copy may shrink to nothing along the way, so each edit has to allow for
// that.
Bytes Mutate(const std::vector<Bytes>& corpus, std::mt19937& rng) {
    auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; };
    Bytes b = corpus[pick(corpus.size())];
    // Pieces of JSON syntax, and numbers that strain a conversion: 1e999 is beyond a double, 1e308
    // fits a double but not a float, 4294967302 is 2^32 + 6 and would become 6 if cut to 32 bits,
    // and 9999999999999999999 is too big for a signed 64-bit integer.
    static const char* const kTokens[] = {"[",
                                          "]",
                                          "{",
                                          "}",
                                          "\"",
                                          ":",
                                          ",",
                                          "1e999",
                                          "-1",
                                          "4294967302",
                                          "null",
                                          "true",
                                          "1e308",
                                          "\"templates/",
                                          "9999999999999999999"};
    int edits = 1 + static_cast<int>(pick(8));
    for (int e = 0; e < edits; ++e) {
        // Runs from 0 to the size inclusive, so an insertion can also go at the end. Drawn anew
        // for each edit because the size changes.
        size_t at = pick(b.size() + 1);
        switch (pick(6)) {
        case 0: // flip a bit
            if (!b.empty()) b[pick(b.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
            break;
        // Removes 1 to 16 bytes, stopping at the end. With 10 bytes and at = 10 the start is
        // pulled back to 9, so just the last byte goes.
        case 1: // drop a run
            if (!b.empty())
                b.erase(b.begin() + static_cast<long>(std::min(at, b.size() - 1)),
                        b.begin() + static_cast<long>(std::min(b.size(), at + 1 + pick(16))));
            break;
        case 2: { // insert a token
            std::string t = kTokens[pick(std::size(kTokens))];
            b.insert(b.begin() + static_cast<long>(at), t.begin(), t.end());
            break;
        }
        case 3: // repeat an opening bracket many times
            b.insert(b.begin() + static_cast<long>(at), 1 + pick(400), pick(2) ? '[' : '{');
            break;
        case 4: // cut the file short
            b.resize(at);
            break;
        default: { // splice in part of another file
            const Bytes& other = corpus[pick(corpus.size())];
            size_t from = pick(other.size() + 1);
            b.insert(b.begin() + static_cast<long>(at), other.begin() + static_cast<long>(from), other.end());
            break;
        }
        }
    }
    return b;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 0;
    fs::path root;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc)
            seconds = std::strtod(argv[++i], nullptr);
        else
            root = a;
    }
    if (root.empty() || !fs::is_directory(root)) {
        std::fprintf(stderr, "usage: convoy_fuzz_replay [--seconds S] CORPUS_DIR\n");
        return 2;
    }
    struct Set {
        std::string name;
        fuzz::Target target;
        std::vector<Bytes> inputs;
    };
    std::vector<Set> sets;
    for (const char* name : {"content", "script", "prefs"}) {
        Set s{name, fuzz::TargetNamed(name), {}};
        std::vector<fs::path> files;
        if (fs::is_directory(root / name))
            for (const auto& entry : fs::directory_iterator(root / name))
                if (entry.is_regular_file()) files.push_back(entry.path());
        // Directory order is unspecified and the mutator picks inputs by index, so without sorting
        // the same seed could give different mutations.
        std::sort(files.begin(), files.end());
        for (const auto& f : files)
            s.inputs.push_back(ReadBytes(f));
        if (s.inputs.empty()) {
            std::fprintf(stderr, "no %s corpus in %s\n", name, root.c_str());
            return 2;
        }
        sets.push_back(std::move(s));
    }
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, SaveCurrentAndDie);
    auto run = [](const Set& s, const Bytes& b) {
        // Set only around the call, so a crash elsewhere is not blamed on an input.
        gCurrent = &b;
        gCurrentTarget = s.name.c_str();
        s.target(b.data(), b.size());
        gCurrent = nullptr;
    };
    for (const Set& s : sets)
        for (const Bytes& b : s.inputs)
            run(s, b);
    std::mt19937 rng(20261225);
    long long runs = 0;
    // With the default of 0 seconds the loop below never starts and only the corpus is replayed.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
        for (const Set& s : sets) {
            Bytes b = Mutate(s.inputs, rng);
            run(s, b);
            ++runs;
        }
    std::printf("replayed the corpus and %lld mutations: no crash\n", runs);
    return 0;
}
