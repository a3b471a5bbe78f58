#pragma once

#include <cstdint>
#include <string_view>

namespace towngen {

// A small deterministic random stream (SplitMix64). Each purpose of the generator draws from its own
// stream, keyed by the seed, a name and up to two indices, so changing how one part of the town is
// made leaves the rest of the output (and its diff) alone. Only integer arithmetic and exact float
// conversions are used, so every compiler and machine gives the same numbers.
class Rng {
public:
    Rng(uint64_t seed, std::string_view purpose, int a = 0, int b = 0) {
        uint64_t h = 0xcbf29ce484222325ull ^ seed;
        for (char c : purpose)
            h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        h = (h ^ static_cast<uint32_t>(a)) * 0x100000001b3ull;
        h = (h ^ static_cast<uint32_t>(b)) * 0x100000001b3ull;
        state_ = h;
        Next();
    }

    uint64_t Next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // A whole number in [lo, hi]; hi < lo gives lo.
    int Range(int lo, int hi) {
        if (hi <= lo) return lo;
        return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
    }
    // In [0, 1), on a grid of 2^-24 so the float is exact.
    float Unit() { return static_cast<float>(Next() >> 40) / 16777216.0f; }
    float Uniform(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    bool Chance(float p) { return Unit() < p; }

private:
    uint64_t state_ = 0;
};

} // namespace towngen
