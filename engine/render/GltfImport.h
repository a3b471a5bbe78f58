#pragma once

#include "engine/render/Mesh.h"

#include <memory>
#include <string>

namespace engine {

// Reads a glTF model (.gltf with its files, or .glb) into one mesh in our left-handed frame: the
// default scene's nodes are baked in, one submesh per material, and the model's materials become the
// mesh's default materials. `part` (optional) keeps only the mesh or node of that name. Files the
// model refers to must lie in its folder. Null, with `error` set, when nothing usable can be read.
std::shared_ptr<Mesh> ImportGltf(const std::string& file, const std::string& part, std::string& error);

} // namespace engine
