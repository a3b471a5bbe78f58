#pragma once

#include "Sprites.h"

#include <vector>

namespace spritegen {

// Textures of the world that are drawn rather than painted: the pond's rippled water, which tiles
// and scrolls.
std::vector<Sprite> WorldTextures();

} // namespace spritegen
