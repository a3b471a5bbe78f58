// Includes a kit header; see CMakeLists.txt.
#include "kits/layering/Probe.h"
