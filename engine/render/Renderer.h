#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"

#include <memory>
#include <vector>

namespace engine {

class RenderCollector;
class RenderGrid;
class RenderSystem;
struct StillDraw;

// Anything that draws: meshes, particles, lines, decals. It draws while its object is active and
// it is enabled. Materials are shared assets; material() gives this renderer a copy of its own, so
// changing it (a brake light, a fading flash) leaves every other user alone.
class Renderer : public Behaviour {
    CONVOY_COMPONENT(Renderer, Behaviour)
public:
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // This renderer's own copy of its first material, made on first use.
    std::shared_ptr<Material> material();
    // Draws with `material` from now on (a swap, not a copy).
    void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }
    // Own copies of every material.
    std::vector<std::shared_ptr<Material>> materials();

    // The world-space box around what it draws (as of its last update).
    virtual Bounds bounds() const { return {}; }

    // Adds its draws for one camera's view.
    virtual void Collect(RenderCollector& out) = 0;
    // The draws it makes while its object stands still and nothing else about it changes, for the
    // render system to keep and cull by place; false when they depend on more than that
    // (particles, lines, transparent or decal draws).
    virtual bool StillDraws(std::vector<StillDraw>& /*out*/) const { return false; }

    static void Reflect(TypeBuilder<Renderer>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The material drawn for submesh `index`: the last one repeats, none gives `fallback`.
    const Material& MaterialFor(size_t index, const Material& fallback) const;

    std::vector<std::shared_ptr<Material>> materials_;

private:
    friend class RenderSystem;
    friend class RenderGrid;
    void MaterialsChanged();
    bool Owns(const Material* m) const;
    std::shared_ptr<Material>& OwnCopy(std::shared_ptr<Material>& slot);
    std::vector<std::shared_ptr<Material>> owned_; // copies made by material(); never shared
    RenderSystem* system_ = nullptr;
    size_t slot_ = 0;
    // Kept by the render system: where it is in the list walked every view, or its grid cell.
    size_t listSlot_ = SIZE_MAX;
    int gridCell_ = -1;
    uint64_t stillVersion_ = 0; // its transform's version when last seen
    int stillFrames_ = 0;       // frames since that changed
};

} // namespace engine
