#pragma once

#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <vector>

namespace spritegen {

// One HUD sprite: its file under content/ and the picture.
struct Sprite {
    std::string file;
    std::shared_ptr<engine::Texture> image;
};

// The steering wheel (a rim with grips and a mark at the top, three spokes, the bank's coin on the
// hub), the two pedals (ribbed plates, light so the HUD's colours tint them), the star, the light,
// camera and pause buttons' icons and the guns' side views (white, tinted likewise). Drawn from distance
// functions with four-by-four samples a pixel, so the edges are smooth at any size.
std::vector<Sprite> HudSprites();

} // namespace spritegen
