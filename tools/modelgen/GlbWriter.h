#pragma once

#include "ModelBuilder.h"

#include <string>
#include <vector>

namespace modelgen {

// The model as a binary glTF file: one mesh, a primitive per surface that has triangles (paint: a
// white material; glow: white with the given emission), positions, normals and linear vertex colours.
// The same model gives the same bytes.
std::vector<unsigned char> EncodeGlb(const ModelBuilder& model, float glowStrength);

bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error);
bool WriteFile(const std::string& path, const std::string& text, std::string& error);

} // namespace modelgen
