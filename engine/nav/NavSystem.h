#pragma once

#include "engine/core/Engine.h"
#include "engine/nav/NavMesh.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace engine {

class NavMeshAgent;
class NavMeshObstacle;
class NavMeshSettings;
class NavMeshSource;
namespace detail {
class NavWorld;
}

// Navigation in the running engine: builds (or loads) the nav mesh from the scene's sources when
// they change, carves obstacles and moves the crowd of agents once per frame, after the frame's
// updates and before late updates (so cameras following an agent see where it went). Added the
// first time a nav component or query needs it.
class NavSystem final : public EngineSystem {
public:
    NavSystem();
    ~NavSystem() override;

    static NavSystem& Get();
    static NavSystem* Find();

    void Animate() override;
    void SceneUnloaded() override;
    void SceneLoaded(Scene& scene) override;

    // Builds when dirty (not while one scene is replaced by the next); true when a mesh exists.
    bool Bake();
    void MarkDirty() { dirty_ = true; }
    const NavMeshBuildInfo& buildInfo() const { return info_; }
    const std::filesystem::path& cacheDirectory() const { return cacheDirectory_; }
    void SetCacheDirectory(std::filesystem::path directory) { cacheDirectory_ = std::move(directory); }
    void SetShippedDirectory(std::filesystem::path directory) { shippedDirectory_ = std::move(directory); }
    // The runtime mesh, once built; null before and when the build failed.
    detail::NavWorld* world() const { return world_.get(); }
    // The mesh, built first when dirty.
    detail::NavWorld* ReadyWorld();

    void Register(NavMeshSource* source);
    void Unregister(NavMeshSource* source);
    void Register(NavMeshSettings* settings);
    void Unregister(NavMeshSettings* settings);
    void Register(NavMeshAgent* agent);
    void Unregister(NavMeshAgent* agent);
    void Register(NavMeshObstacle* obstacle);
    void Unregister(NavMeshObstacle* obstacle);
    const std::vector<NavMeshAgent*>& agents() const { return agents_; }

    // Makes room in the crowd for one more member of `radius`, re-adding everyone when the crowd has
    // to be made anew. False when there is no mesh.
    bool ReserveCrowd(float radius);

private:
    void Rebuild();
    void DropWorld();

    std::unique_ptr<detail::NavWorld> world_;
    static constexpr size_t kMaxSources = 4096;
    std::vector<NavMeshSource*> sources_;
    std::vector<NavMeshSettings*> settings_;
    std::vector<NavMeshAgent*> agents_;
    std::vector<NavMeshObstacle*> obstacles_;
    NavMeshBuildInfo info_;
    std::filesystem::path cacheDirectory_;
    std::filesystem::path shippedDirectory_;
    bool dirty_ = true;
    bool loading_ = false; // between a scene's unloading and the next one's loaded hook
};

} // namespace engine
