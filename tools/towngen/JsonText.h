#pragma once

#include "Components.h"

#include <string>

namespace towngen {

// Writes JSON so that it diffs well: objects that hold "children" or "components" open up one key a
// line, and so do the arrays under those keys (one element a line); every other value stays on one
// line. With `openTopArrays`, the document's own arrays open up too (the layout summary).
std::string JsonText(const Json& document, bool openTopArrays = false);

} // namespace towngen
