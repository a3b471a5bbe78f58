// sfxgen: writes the game's sounds, synthesised from fixed seeds, as 16-bit mono WAV files.
//     sfxgen [--seed N] <folder>
// The same seed gives the same files; the folder also gets a README listing what was made.

#include "Recipes.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr uint64_t kDefaultSeed = 1337;

uint64_t Fnv1a(const char* text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (; *text; ++text)
        h = (h ^ static_cast<unsigned char>(*text)) * 0x100000001b3ull;
    return h;
}

int Usage() {
    std::fprintf(stderr, "usage: sfxgen [--seed N] <output folder>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    uint64_t seed = kDefaultSeed;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            seed = std::strtoull(argv[++i], &end, 10);
            if (!end || *end) return Usage();
        } else if (!a.empty() && a[0] != '-' && folder.empty()) {
            folder = a;
        } else {
            return Usage();
        }
    }
    if (folder.empty()) return Usage();

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string readme = "# Sounds\n\nMade by `tools/sfxgen` with seed " + std::to_string(seed) +
                         " (`sfxgen --seed " + std::to_string(seed) +
                         " content/sounds`); 16-bit mono WAV at 22050 Hz. Do not edit by hand: change the "
                         "recipes in tools/sfxgen/Recipes.cpp and run the tool again.\n\n";
    size_t total = 0;
    for (const sfx::Recipe& r : sfx::Recipes()) {
        // Each sound has its own stream, so adding or reordering recipes leaves the others alone.
        sfx::Rng rng(seed ^ Fnv1a(r.file));
        sfx::Sound sound = r.make(rng);
        std::string error;
        if (!sfx::WriteWav(std::filesystem::path(folder) / r.file, sound, error)) {
            std::fprintf(stderr, "sfxgen: %s\n", error.c_str());
            return 1;
        }
        total += sound.samples.size() * 2 + 44;
        readme += "- `" + std::string(r.file) + "`: " + r.what + "\n";
        std::printf("%-26s %6.2f s\n", r.file, static_cast<double>(sound.Frames()) / sound.rate);
    }
    std::ofstream(std::filesystem::path(folder) / "README.md") << readme;
    std::printf("%zu files, %zu bytes\n", sfx::Recipes().size(), total);
    return 0;
}
