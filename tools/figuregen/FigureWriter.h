#pragma once

#include "Clips.h"
#include "Figure.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace figures {

// Where the figures go in the content folder.
inline constexpr const char* TemplateFolder = "templates/figures";
inline constexpr const char* ClipFolder = "figures/clips";

// A figure as a template: the root (scaled to the outfit's height) carries the Animation with every
// clip, idle playing; each part is a joint object with its box as the child "Box".
// With `ragdoll`, every part but the hair is also a kinematic body with its box as collider, joined
// to its parent part, ready to go limp.
nlohmann::json FigureTemplate(const Figure& figure, const std::vector<Clip>& clips, bool ragdoll = false);
nlohmann::json ClipJson(const Figure& figure, const Clip& clip);
// The materials of an outfit: file name (in the template folder) to material JSON.
std::map<std::string, nlohmann::json> Materials(const Outfit& outfit);

// Writes every figure of the cast and the shared clips below `contentRoot`. False with `error` when
// a file cannot be written.
bool WriteAll(const std::filesystem::path& contentRoot, std::string& error);

} // namespace figures
