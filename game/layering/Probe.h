#pragma once
// A header of the game layer with no dependencies, for the layering tests.
namespace game::layering {
inline int Probe() { return 2; }
}
