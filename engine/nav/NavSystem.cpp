/*
 * Owns the runtime nav mesh and keeps it in step with the registered components. Changes to
 * sources or settings only set a dirty flag; the next bake gathers the geometry, hashes it and
 * then keeps, loads or builds the mesh. Each frame obstacles are synced, carving is applied,
 * agents prepare, the crowd steps, and both groups read back the result, in that order. Crowd
 * indexes held by agents and obstacles are valid only for the current crowd, so whatever replaces
 * the crowd or the world must reset them.
 */
#include "engine/nav/NavSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/detail/NavWorld.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace engine {

namespace {

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
bool RemoveFrom(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    // Erasing keeps the order of the others, which matters because the first settings component
    // and the first source on an object win.
    list.erase(it);
    return true;
}

} // namespace

NavSystem::NavSystem() : cacheDirectory_(NavMesh::DefaultCacheDirectory()) {}

NavSystem::~NavSystem() = default;

// Needs a current engine and creates the system on first use, so teardown code should call Find
// instead.
NavSystem& NavSystem::Get() {
    Engine& e = Engine::Current();
    if (NavSystem* s = e.GetSystem<NavSystem>()) return *s;
    return e.AddSystem<NavSystem>();
}

NavSystem* NavSystem::Find() {
    // HasCurrent is asked first so that this can be called after the engine is gone.
    return Engine::HasCurrent() ? Engine::Current().GetSystem<NavSystem>() : nullptr;
}

// Only the flag is set, so a scene that registers hundreds of sources in a row still pays for one
// bake.
void NavSystem::Register(NavMeshSource* source) {
    AddOnce(sources_, source);
    dirty_ = true;
}
void NavSystem::Unregister(NavMeshSource* source) {
    // An unknown source changes nothing, so a repeated call does not cause a rebuild.
    if (RemoveFrom(sources_, source)) dirty_ = true;
}
void NavSystem::Register(NavMeshSettings* settings) {
    AddOnce(settings_, settings);
    dirty_ = true;
}
void NavSystem::Unregister(NavMeshSettings* settings) {
    if (RemoveFrom(settings_, settings)) dirty_ = true;
}

void NavSystem::Register(NavMeshAgent* agent) {
    AddOnce(agents_, agent);
    // On a current mesh the agent is placed at once, so that Warp and SetDestination right after
    // enabling work; otherwise it is placed when the mesh is built.
    if (world_ && !dirty_) agent->Place(*this);
}
void NavSystem::Unregister(NavMeshAgent* agent) {
    // Unplace is meant for listed agents only; a second call ends here.
    if (std::find(agents_.begin(), agents_.end(), agent) == agents_.end()) return;
    agent->Unplace(*this);
    RemoveFrom(agents_, agent);
}
// Obstacles are not part of the build input, so the mesh stays current; the next Animate carves or
// places the newcomer.
void NavSystem::Register(NavMeshObstacle* obstacle) { AddOnce(obstacles_, obstacle); }
void NavSystem::Unregister(NavMeshObstacle* obstacle) {
    if (std::find(obstacles_.begin(), obstacles_.end(), obstacle) == obstacles_.end()) return;
    // Gives back the hole or the crowd slot while the obstacle still knows its references.
    obstacle->Release(*this);
    RemoveFrom(obstacles_, obstacle);
}

// Can return null even after trying: a bake is put off between scenes, and a build can fail.
detail::NavWorld* NavSystem::ReadyWorld() {
    if (dirty_) Bake();
    return world_.get();
}

bool NavSystem::Bake() {
    // Not between scenes: the next scene's sources are still being created.
    if (dirty_ && !loading_ && !Engine::Current().unloading()) {
        // Cleared before the build, so a failing scene is not rebuilt every frame but only after
        // something marks it dirty again.
        dirty_ = false;
        Rebuild();
    }
    // Also runs when nothing was dirty, to retry agents that are not in the crowd. The loop walks
    // a copy, so it stays valid should a call change the list.
    if (world_)
        for (NavMeshAgent* a : std::vector(agents_))
            if (a->crowdIndex_ < 0) a->Place(*this);
    return world_ != nullptr;
}

// Afterwards no agent or obstacle refers to the old world, and the next one can be filled from
// nothing.
void NavSystem::DropWorld() {
    for (NavMeshAgent* a : agents_)
        a->crowdIndex_ = -1;
    for (NavMeshObstacle* o : obstacles_)
        o->Release(*this, true);
    world_.reset();
}

// Goes through settings, geometry and hash, then tries the shipped file, the local cache file and
// a full build, stopping at the first that yields a world. A failure leaves no world and the
// reason in info_.error.
void NavSystem::Rebuild() {
    auto started = std::chrono::steady_clock::now();
    NavBuildSettings settings;
    if (!settings_.empty()) {
        settings = settings_.front()->ToBuildSettings();
        if (settings_.size() > 1)
            Log::Warning("nav: ", settings_.size(), " NavMeshSettings in the scene; the one on '",
                         settings_.front()->gameObject().Path(), "' is used");
    }
    // Checked before any geometry is gathered; unusable settings also drop the old mesh, so no
    // outdated one stays in use.
    if (std::string problem = settings.Problem(); !problem.empty()) {
        std::string where = settings_.empty()
                                ? std::string("default NavMeshSettings")
                                : "NavMeshSettings on '" + settings_.front()->gameObject().Path() + "'";
        Log::Error(where, ": ", problem, "; no nav mesh is built");
        DropWorld();
        info_ = {};
        info_.error = where + ": " + problem;
        return;
    }

    NavGeometry geometry;
    // Every source makes the bake slower and bigger: past one per object (the rest repeat its
    // colliders) and past a scene's worth, they are left out with an error.
    std::map<const GameObject*, int> perObject;
    size_t used = 0;
    bool capped = false;
    for (NavMeshSource* s : sources_) {
        // The count goes on past the first, so an object with three sources contributes one and is
        // reported below with 3.
        if (++perObject[&s->gameObject()] > 1) continue;
        // The source that would be number 4097 triggers the message; later ones are skipped
        // silently.
        if (used == kMaxSources) {
            if (!capped)
                Log::Error("nav: more than ", kMaxSources, " NavMeshSources in the scene; the rest, from '",
                           s->gameObject().Path(), "' on, are left out");
            capped = true;
            continue;
        }
        s->AppendGeometry(geometry);
        ++used;
    }
    for (const auto& [object, count] : perObject)
        if (count > 1)
            Log::Error("nav: '", object->Path(), "' has ", count, " NavMeshSources; only the first is used");
    // The hash covers geometry and settings together. If it matches the current mesh, the world
    // stays, and agents and holes are left undisturbed.
    uint64_t hash = HashNavInput(geometry, settings);
    if (world_ && info_.built && info_.inputHash == hash) return;

    DropWorld();
    info_ = {};
    info_.inputHash = hash;
    info_.triangleCount = geometry.TriangleCount();
    if (geometry.TriangleCount() == 0) {
        info_.error = "no NavMeshSource geometry in the scene";
        return;
    }

    const std::string sceneName = Engine::Current().activeScene().name();
    if (!cacheDirectory_.empty()) info_.cacheFile = NavMeshCache::FileFor(cacheDirectory_, sceneName);
    NavMeshData data;
    std::string why, error;
    if (!shippedDirectory_.empty()) {
        std::filesystem::path shipped = NavMeshCache::FileFor(shippedDirectory_, sceneName);
        // The paths must differ: if both directories were the same, the cleanup below would delete
        // the very file just loaded.
        if (shipped != info_.cacheFile && NavMeshCache::Read(shipped, hash, data, why) &&
            (world_ = detail::NavWorld::Create(data, error))) {
            // A copy built before the content caught up is no longer needed.
            std::error_code ec;
            // The error_code overload does not throw, and a failed removal is ignored because the
            // shipped mesh is already loaded.
            if (!info_.cacheFile.empty()) std::filesystem::remove(info_.cacheFile, ec);
            info_.cacheFile = shipped;
            info_.shipped = true;
        }
    }
    bool fromCache = info_.shipped;
    if (!world_) {
        // Reached when there is no usable shipped mesh. An empty cache directory leaves cacheFile
        // empty, which turns off both reading and writing.
        fromCache = !info_.cacheFile.empty() && NavMeshCache::Read(info_.cacheFile, hash, data, why);
        if (fromCache) world_ = detail::NavWorld::Create(data, error);
    }
    if (!world_) {
        // The file matched the hash but Create refused its contents; the write below then replaces
        // it.
        if (fromCache)
            Log::Warning("nav: the cached mesh ", info_.cacheFile.string(), " is unusable (", error,
                         "); rebuilding");
        fromCache = false;
        if (!BuildNavMeshData(geometry, settings, data, error) ||
            !(world_ = detail::NavWorld::Create(data, error))) {
            Log::Error("nav mesh of scene '", sceneName, "': ", error);
            info_.error = error;
            return;
        }
        // A failed write costs only a rebuild next time; the mesh in memory is used all the same.
        if (!info_.cacheFile.empty() && !NavMeshCache::Write(info_.cacheFile, hash, data, why))
            Log::Warning("nav: could not cache the mesh: ", why);
    }
    info_.built = true;
    info_.fromCache = fromCache;
    info_.tileCount = world_->tileCount();
    info_.polygonCount = world_->polygonCount();
    info_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// May replace the crowd, so callers must not keep a crowd pointer or another member's index across
// this call.
bool NavSystem::ReserveCrowd(float radius) {
    if (!world_) return false;
    // Starts at 1 for the newcomer, whose own index is still negative. With 64 members in a crowd
    // of 64 this reaches 65, which no longer fits.
    int members = 1;
    float widest = radius;
    for (NavMeshAgent* a : agents_)
        if (a->crowdIndex_ >= 0) {
            ++members;
            widest = std::max(widest, a->radius);
        }
    for (NavMeshObstacle* o : obstacles_)
        if (o->crowdIndex_ >= 0) {
            ++members;
            widest = std::max(widest, o->Measure().radius);
        }
    if (world_->Fits(members, widest)) return true;

    // A new crowd: everyone in the old one is put back where it was, moving as it was.
    struct Saved {
        NavMeshAgent* agent;
        Vector3 position, velocity;
    };
    std::vector<Saved> saved;
    if (dtCrowd* crowd = world_->crowd())
        for (NavMeshAgent* a : agents_)
            if (a->crowdIndex_ >= 0) {
                const dtCrowdAgent* ag = crowd->getAgent(a->crowdIndex_);
                saved.push_back({a, detail::ToVector(ag->npos), detail::ToVector(ag->vel)});
            }
    // Old indexes would point at free slots or other members of the new crowd, so they are cleared
    // before anyone is added again.
    for (NavMeshAgent* a : agents_)
        a->crowdIndex_ = -1;
    // Obstacles are not saved: a negative index makes their next Sync add them from their current
    // footprint.
    for (NavMeshObstacle* o : obstacles_)
        o->crowdIndex_ = -1;
    world_->RecreateCrowd(members, widest);
    for (const Saved& s : saved)
        s.agent->AddToCrowd(*this, s.position, s.velocity);
    return true;
}

// The order matters: holes are cut before the agents prepare, and obstacles are put back before
// agents read their results.
void NavSystem::Animate() {
    const float dt = Time::DeltaTime();
    if (dirty_) Bake();
    if (!world_) return;

    for (NavMeshObstacle* o : std::vector(obstacles_))
        o->Sync(*this, dt);
    // Sync only queues its carve requests; this applies them to the mesh.
    world_->UpdateCarving();
    for (NavMeshAgent* a : std::vector(agents_))
        a->BeforeStep(*this);
    // Fetched only now because Sync may have replaced the crowd. A zero dt skips the step, but the
    // read-back still runs.
    if (dtCrowd* crowd = world_->crowd(); crowd && dt > 0) crowd->update(dt, nullptr);
    for (NavMeshObstacle* o : obstacles_)
        o->AfterStep(*this);
    for (NavMeshAgent* a : std::vector(agents_))
        a->AfterStep(*this, dt);
}

void NavSystem::SceneUnloaded() {
    DropWorld();
    info_ = {};
    dirty_ = true;
    // Holds back baking until the next scene is complete; otherwise the first query would build
    // from half of its sources.
    loading_ = true;
}

void NavSystem::SceneLoaded(Scene&) {
    // Must precede Bake, which does nothing while this flag is set.
    loading_ = false;
    dirty_ = true;
    Bake();
}

} // namespace engine
