#pragma once
// A header of the kits layer with no dependencies, for the layering tests.
namespace kits::layering {
inline int Probe() { return 1; }
}
