// Includes a game header; see CMakeLists.txt.
#include "game/layering/Probe.h"
