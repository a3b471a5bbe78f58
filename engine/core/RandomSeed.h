#pragma once

#include <cstdint>
#include <optional>

namespace engine {

// Where the game's random streams get their seeds. By default every stream is seeded from the
// device, so no two games play alike. With a run seed set, the seeds follow from it in the order
// they are asked for, so the same scene played with the same inputs at a fixed step repeats
// (a soak, a bot run, a bug report).
uint32_t NextRandomSeed();
// Sets the run seed (nothing: back to the device). The streams made after this follow from it.
void SetRunSeed(std::optional<uint32_t> seed);
std::optional<uint32_t> RunSeed();

} // namespace engine
