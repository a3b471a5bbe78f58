/*
 * Loads scenes written as JSON into a temporary content folder and checks that navigation works
 * from authored data alone. ContentLibrary supplies the scene, the engine creates its objects, and
 * the nav mesh is built from the complete scene or read from the cache. The first test loads one
 * scene in two engines that share a cache folder; the second loads a scene twice in one engine,
 * with an agent that asks for a path while loading is still going on.
 */
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/Fields.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Sends its agent off as soon as it is enabled, before later objects of the scene exist.
class EagerMover : public Behaviour {
    CONVOY_COMPONENT(EagerMover, Behaviour)
public:
    // Needs a NavMeshAgent on the same object; the scene below lists it before this component.
    void OnEnable() override { GetComponent<NavMeshAgent>()->SetDestination({8, 0.5f, 0}); }
};
CONVOY_REGISTER(EagerMover)

// A scene authored as content: its nav mesh is built when it loads, and the next load of the same
// scene reads it from the cache.
TEST(NavSceneFile, LoadsAuthoredNavigationAndCachesItsMesh) {
    test::TempDir content, cache;
    // Lists the scenes of the content; LoadSceneNow(0) picks the first entry.
    test::WriteFile(content / "build.json", R"({"scenes": ["scenes/yard.json"]})");
    // Enum fields are written as numbers here, and the checks below tie them to their names: shape
    // 0 is a cylinder and avoidance type 2 is medium quality.
    test::WriteFile(content / "scenes/yard.json", R"({"name": "Yard", "objects": [
      {"name": "Nav", "components": [{"type": "NavMeshSettings",
         "fields": {"agentRadius": 0.6, "cellSize": 0.3, "maxSlope": 40}}]},
      {"name": "Ground", "components": [{"type": "NavMeshSource", "fields": {"size": [30, 1, 30]}}]},
      {"name": "Wall", "transform": {"position": [0, 2, 0]},
       "components": [{"type": "NavMeshSource", "fields": {"size": [1, 3, 16], "walkable": false}}]},
      {"name": "Crate", "transform": {"position": [6, 1, 0]},
       "components": [{"type": "NavMeshObstacle", "fields": {"shape": 0, "radius": 1, "carving": true}}]},
      {"name": "Van", "transform": {"position": [-6, 0.5, 0]},
       "components": [{"type": "NavMeshAgent", "fields": {"speed": 6, "acceleration": 10, "radius": 1.2,
          "stoppingDistance": 0.5, "obstacleAvoidanceType": 2, "updateRotation": false}}]}
    ]})");
    // The order matters: the first pass finds an empty cache and builds, and the second finds the
    // file which that pass left. The folders live outside the loop, while the engine is new in
    // each pass.
    for (bool cached : {false, true}) {
        Engine engine;
        NavMesh::SetCacheDirectory(cache.path());
        engine.SetSceneSource(std::make_unique<ContentLibrary>(content.path()));
        LogCapture log;
        ASSERT_TRUE(engine.LoadSceneNow(0));
        EXPECT_EQ(log.ErrorCount(), 0) << log.Text();
        NavMeshBuildInfo info = NavMesh::LastBuild();
        ASSERT_TRUE(info.built) << info.error;
        EXPECT_EQ(info.fromCache, cached);
        EXPECT_EQ(info.cacheFile, cache / "yard.navmesh"); // named after the scene file

        auto* van = GameObject::Find("Van")->GetComponent<NavMeshAgent>();
        EXPECT_FLOAT_EQ(van->speed, 6);
        EXPECT_FLOAT_EQ(van->radius, 1.2f);
        EXPECT_EQ(van->obstacleAvoidanceType, ObstacleAvoidanceType::MedQualityObstacleAvoidance);
        EXPECT_FALSE(van->updateRotation);
        // No frame has run yet, so the van must already be placed on the mesh when loading
        // returns.
        EXPECT_TRUE(van->isOnNavMesh());
        EXPECT_EQ(GameObject::Find("Crate")->GetComponent<NavMeshObstacle>()->shape,
                  NavMeshObstacleShape::Cylinder);

        ASSERT_TRUE(van->SetDestination({10, 0.5f, 0}));
        // The wall ends at z = 8 and -8, so the way around it is at least 10 + 12.8 = 22.8 m, or
        // about 4 seconds at speed 6. That leaves time for speeding up and braking.
        engine.RunFor(8);
        EXPECT_LT(van->remainingDistance(), 0.6f);
        Vector3 p = van->transform().position();
        // The goal is at x = 10 and the stopping distance is 0.5, so the van should halt near 9.5.
        EXPECT_NEAR(p.x, 9.5f, 0.6f);
    }
}

TEST(NavSceneFile, MeshWaitsForTheWholeSceneWhenLoadedAgain) {
    test::TempDir content, cache;
    test::WriteFile(content / "build.json", R"({"scenes": ["scenes/yard.json"]})");
    // The order of the objects is the point: Walker comes before Wall, so its EagerMover asks for
    // a path when the wall does not exist yet.
    test::WriteFile(content / "scenes/yard.json", R"({"objects": [
      {"name": "Ground", "components": [{"type": "NavMeshSource", "fields": {"size": [30, 1, 30]}}]},
      {"name": "Walker", "transform": {"position": [-8, 0.5, 0]},
       "components": [{"type": "NavMeshAgent"}, {"type": "EagerMover"}]},
      {"name": "Wall", "transform": {"position": [0, 2, 0]},
       "components": [{"type": "NavMeshSource", "fields": {"size": [1, 3, 16], "walkable": false}}]}
    ]})");
    Engine engine;
    NavMesh::SetCacheDirectory(cache.path());
    engine.SetSceneSource(std::make_unique<ContentLibrary>(content.path()));
    ASSERT_TRUE(engine.LoadSceneNow(0));
    // The hash of the complete scene, to compare with the one after the second load.
    uint64_t whole = NavMesh::LastBuild().inputHash;
    ASSERT_TRUE(engine.LoadSceneNow(0));
    // No mesh of half the scene was built (and cached) on the way.
    EXPECT_TRUE(NavMesh::LastBuild().fromCache);
    // A mesh built without the wall would have had another hash and replaced the scene's one cache
    // file, so this load could not have been served from it.
    EXPECT_EQ(NavMesh::LastBuild().inputHash, whole);
    auto* walker = GameObject::Find("Walker")->GetComponent<NavMeshAgent>();
    EXPECT_TRUE(walker->hasPath());
    // A straight line from -8 to 8 is 16 m, and around the wall it is at least 22.6 m. A path
    // planned before the wall existed would fail here.
    EXPECT_GT(walker->remainingDistance(), 16.5f); // around the wall
    engine.RunFor(12);
    EXPECT_LT(walker->remainingDistance(), 0.3f);
}

} // namespace
