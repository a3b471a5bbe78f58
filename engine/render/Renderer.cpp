/*
 * Keeps a renderer's list of materials and enters it into or takes it out of the render system.
 * Materials stay shared until material() or materials() is called, which clones them into this
 * renderer's own slots and records the clones in owned_. The setters and both of those calls end
 * in MaterialsChanged(), since draws kept in the grid were made with the earlier materials.
 */
#include "engine/render/Renderer.h"

#include "engine/render/RenderSystem.h"
#include "engine/serialize/Fields.h"

#include <algorithm>

namespace engine {

CONVOY_REGISTER(Renderer)

void Renderer::Reflect(TypeBuilder<Renderer>& t) {
    t.Field("materials", &Renderer::materials_);
    // "material" is the first of "materials", for the common case of one.
    FieldInfo single;
    single.name = "material";
    single.read = [](Component& c, const Json& j, ReadContext& ctx) {
        auto& r = static_cast<Renderer&>(c);
        std::shared_ptr<Material> m;
        // A failed read leaves the list as it was; a good one replaces entry 0 and keeps any
        // further entries.
        if (!FieldCodec<std::shared_ptr<Material>>::Read(j, m, ctx)) return;
        if (r.materials_.empty())
            r.materials_.push_back(std::move(m));
        else
            r.materials_[0] = std::move(m);
    };
    single.write = [](const Component& c) {
        auto& r = static_cast<const Renderer&>(c);
        return FieldCodec<std::shared_ptr<Material>>::Write(r.sharedMaterial());
    };
    t.Info().fields.push_back(std::move(single));
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty())
        materials_.push_back(std::move(material));
    else
        materials_[0] = std::move(material);
    MaterialsChanged();
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    MaterialsChanged();
}

void Renderer::MaterialsChanged() {
    if (system_) system_->Unfile(*this);
}

bool Renderer::Owns(const Material* m) const {
    return std::any_of(owned_.begin(), owned_.end(), [m](const auto& o) { return o.get() == m; });
}

// `slot` must be an element of materials_. The clone is stored there before the sweep below, which
// would otherwise drop it from owned_ as unused, and the next call would clone it again.
std::shared_ptr<Material>& Renderer::OwnCopy(std::shared_ptr<Material>& slot) {
    if (!slot) slot = Material::Default();
    if (!Owns(slot.get())) {
        slot = slot->Clone();
        owned_.push_back(slot);
    }
    // Copies swapped out since are dropped; holding the rest keeps their addresses unique.
    std::erase_if(owned_, [this](const auto& o) {
        return std::none_of(materials_.begin(), materials_.end(), [&o](const auto& m) { return m == o; });
    });
    return slot;
}

std::shared_ptr<Material> Renderer::material() {
    if (materials_.empty()) materials_.push_back(nullptr);
    auto m = OwnCopy(materials_[0]);
    // Needed even when the copy already existed, because the caller may change it through the
    // returned pointer.
    MaterialsChanged();
    return m;
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    if (materials_.empty()) materials_.push_back(nullptr);
    for (auto& m : materials_)
        OwnCopy(m);
    MaterialsChanged();
    return materials_;
}

const Material& Renderer::MaterialFor(size_t index, const Material& fallback) const {
    if (materials_.empty()) return fallback;
    // With two materials, index 5 gives min(5, 1) = 1. The empty case has to return first, as
    // size() - 1 would wrap round; a null entry also gives the fallback.
    const auto& m = materials_[std::min(index, materials_.size() - 1)];
    return m ? *m : fallback;
}

void Renderer::OnEnable() { RenderSystem::Get().Add(this); }

void Renderer::OnDisable() {
    if (system_) system_->Remove(this);
}

} // namespace engine
