#pragma once

#include "engine/core/Math.h"

#include <memory>
#include <string>

namespace engine {
class Window;
}

namespace test {

// Makes sure this process has an X display: the one in DISPLAY, or an Xvfb started now (and
// stopped when the process ends). False when there is none and Xvfb is not installed.
bool EnsureDisplay();

// 0xRRGGBBAA of a colour given in 0..1, and how far apart two packed colours are (largest channel).
uint32_t Pack(engine::Color c);
int ColorDistance(uint32_t a, uint32_t b);
std::string Hex(uint32_t rgba);

} // namespace test
