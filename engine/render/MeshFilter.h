#pragma once

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace engine {

// Which mesh the object's MeshRenderer draws. Authored as "primitive:box" or a model path.
class MeshFilter : public Component {
    CONVOY_COMPONENT(MeshFilter, Component)
public:
    std::shared_ptr<Mesh> sharedMesh;

    std::shared_ptr<Mesh> mesh() const { return sharedMesh; }
    void SetMesh(std::shared_ptr<Mesh> m) { sharedMesh = std::move(m); }

    static void Reflect(TypeBuilder<MeshFilter>& t);
};

} // namespace engine
