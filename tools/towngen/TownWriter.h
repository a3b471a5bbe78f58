#pragma once

#include "Components.h"
#include "TownPlan.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace towngen {

// Where the town lives inside the content folder, as content paths name it.
inline constexpr std::string_view kTownFolder = "templates/town";

// Every file of the town by its path inside the town folder, with its text: the town template, the
// templates it places, their materials, the layout summary and a README.
using FileSet = std::map<std::string, std::string>;
FileSet RenderTown(const TownPlan& plan, const Features& features);

// The command line that makes this output, as the README gives it.
std::string CommandFor(const TownOptions& options, const Features& features);

// Writes the files under `folder`; false with a message naming the file when one cannot be written.
bool WriteFiles(const FileSet& files, const std::filesystem::path& folder, std::string& error);

} // namespace towngen
