#pragma once

#include "Synth.h"

#include <vector>

namespace sfx {

struct Recipe {
    const char* file; // name under content/sounds
    const char* what; // one line for the README
    Sound (*make)(Rng& rng);
};

// Every sound the game ships, in the order they are written.
const std::vector<Recipe>& Recipes();

} // namespace sfx
