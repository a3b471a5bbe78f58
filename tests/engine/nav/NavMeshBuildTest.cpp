/*
 * Builds nav meshes from small scenes made in code and checks the results through point samples,
 * paths, debug lines, logs and the record in NavMesh::LastBuild. Most tests start from the 40 x 40
 * m floor of NavScene, add sources or settings, and then call Bake, which reads the scene as it
 * stands. The cache tests create an engine for each build, so only the folder on disk carries a
 * mesh from one build to the next, and the input hash decides whether it may be used again. One
 * test changes the scene after baking and calls no second Bake, because the next query has to
 * notice the change.
 */
#include "NavScene.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"

#include <cmath>
#include <cstdlib>
#include <optional>

using namespace engine;
using test::FlatDistance;
using test::NavScene;

namespace {

// Adds nothing to NavScene; it gives these tests their own suite name while each still gets a
// floor, an engine and a cache folder of its own.
class NavMeshBuild : public NavScene {};

TEST_F(NavMeshBuild, FloorIsWalkableAndFarPointsAreNot) {
    ASSERT_TRUE(NavMesh::Bake()) << NavMesh::LastBuild().error;
    NavMeshHit hit;
    // The floor top at 0.5 is 3.5 m below the point, so a range of 5 reaches it, and the range of
    // 1 further down does not.
    ASSERT_TRUE(NavMesh::SamplePosition({3, 4, -2}, hit, 5));
    // Height gets a looser tolerance than x and z: the mesh may lie slightly off the true surface,
    // but the nearest point must be straight below.
    EXPECT_NEAR(hit.position.y, Floor, 0.25f);
    EXPECT_NEAR(hit.position.x, 3, 0.01f);
    EXPECT_NEAR(hit.position.z, -2, 0.01f);
    EXPECT_NEAR(hit.distance, 4 - Floor, 0.25f);
    EXPECT_TRUE(hit.hit);

    EXPECT_FALSE(NavMesh::SamplePosition({3, 4, -2}, hit, 1));
    // x = 60 is 40 m past the floor's edge. The same hit held a success before, so the next check
    // also shows that a failed query clears the flag.
    EXPECT_FALSE(NavMesh::SamplePosition({60, Floor, 0}, hit, 5));
    EXPECT_FALSE(hit.hit);
    // The point lies right on the floor, so the negative range alone makes this fail.
    EXPECT_FALSE(NavMesh::SamplePosition({0, Floor, 0}, hit, -1));
}

TEST_F(NavMeshBuild, EdgesAreKeptAnAgentRadiusAway) {
    ASSERT_TRUE(NavMesh::Bake());
    NavMeshHit hit;
    // The point is still on the floor, which ends at x = 20, but the mesh stops short of that
    // edge. The two bounds below put its border between 0.4 and 1 m inside.
    ASSERT_TRUE(NavMesh::SamplePosition({19.9f, Floor, 0}, hit, 2));
    EXPECT_LT(hit.position.x, 19.6f);
    EXPECT_GT(hit.position.x, 19.0f);
}

TEST_F(NavMeshBuild, BlockerTopIsNotFloorAndPathsGoAroundIt) {
    // The wall fills x from -0.5 to 0.5 and y from 0.5 to 3.5, so the sample point at y = 3.6 is
    // just 0.1 m above its top. The floor beside it is about 3.1 m down and 1 m across, some 3.3 m
    // away and within the range of 4.
    Wall();
    ASSERT_TRUE(NavMesh::Bake());
    NavMeshHit hit;
    // Above the wall the nearest floor is beside it, not on it.
    ASSERT_TRUE(NavMesh::SamplePosition({0, 3.6f, 0}, hit, 4));
    EXPECT_NEAR(hit.position.y, Floor, 0.25f);
    // More than the wall's half width of 0.5, since the mesh also keeps its distance from
    // blockers.
    EXPECT_GT(std::fabs(hit.position.x), 0.9f);

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-8, Floor, 0}, {8, Floor, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // Start, goal and at least one turn between them; a straight path would have two corners.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, -8, 0.01f);
    EXPECT_NEAR(path.corners.back().x, 8, 0.01f);
    // Around an end of the wall: each way is at least two hypotenuses of 8 by 10.
    EXPECT_GT(path.Length(), 2 * std::sqrt(64.0f + 100.0f) - 0.1f);
    // Skips the first and last corner, which are the start and goal at z = 0. The turns between
    // them must lie past the wall's ends at z = -10 or 10.
    for (size_t i = 1; i + 1 < path.corners.size(); ++i)
        EXPECT_GT(std::fabs(path.corners[i].z), 10.0f);
}

TEST_F(NavMeshBuild, UnreachableGoalGivesPartialPath) {
    // The island covers x from 27 to 33, which leaves a gap of 7 m after the floor's edge at 20.
    Box("Island", {30, 0, 0}, {6, 1, 6}, true);
    ASSERT_TRUE(NavMesh::Bake());
    NavMeshPath path;
    // A goal that is on the mesh but cut off still returns true. The status tells the difference,
    // and the path ends on the near side of the gap.
    ASSERT_TRUE(NavMesh::CalculatePath({0, Floor, 0}, {30, Floor, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_LT(path.corners.back().x, 20.0f);

    // Here the goal is 60 m from the floor with no mesh near it, so the call fails. It reuses the
    // path filled above, which shows that a failure empties old corners.
    EXPECT_FALSE(NavMesh::CalculatePath({0, Floor, 0}, {0, Floor, 80}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
}

TEST_F(NavMeshBuild, AreaMasksKeepPathsOffExcludedAreas) {
    // A strip of area 3 across the middle of the floor, a little raised so that it wins the top.
    auto* strip = Box("Strip", {0, 0.05f, 0}, {4, 1, 40}, true);
    // The strip reaches across the full 40 m depth of the floor, so no path from one side to the
    // other can go around it.
    strip->area = 3;
    ASSERT_TRUE(NavMesh::Bake());
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({0, 1, 0}, hit, 2));
    // The hit reports a bit mask and not the area number: area 3 comes back as 8.
    EXPECT_EQ(hit.mask, 1 << 3);
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath({-8, Floor, 0}, {8, Floor, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // Clears bit 3 and leaves the other areas allowed, so the strip now acts like a gap and the
    // path can only be partial.
    int withoutStrip = NavMesh::AllAreas & ~(1 << 3);
    ASSERT_TRUE(NavMesh::CalculatePath({-8, Floor, 0}, {8, Floor, 0}, withoutStrip, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    // The strip is within the 1 m range but masked out, and the plain floor starts 2 m to the
    // side, so nothing is left to hit.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 1, 0}, hit, 1, withoutStrip));
}

TEST_F(NavMeshBuild, TrianglesAndRotatedBoxesAreGeometryToo) {
    // A ramp of two triangles up to a platform 1 m higher, beyond the floor's edge.
    auto* ramp = GameObject::Create("Ramp")->AddComponent<NavMeshSource>();
    // Four corners that rise 1 m over 6 m, a slope of about 9.5 degrees. The index list splits
    // them into two triangles along the diagonal from 0 to 2.
    ramp->vertices = {{20, Floor, -2}, {20, Floor, 2}, {26, Floor + 1, 2}, {26, Floor + 1, -2}};
    ramp->triangles = {0, 1, 2, 0, 2, 3};
    auto* platform = Box("Platform", {30, Floor + 0.5f, 0}, {8, 1, 8}, true);
    // Turned by 45 degrees, the 8 m square reaches 4 * sqrt(2) = 5.66 m from its centre along x
    // instead of 4. The sample at x = 35 is therefore over the platform, while an unturned one
    // would end at 34.
    platform->transform().SetEulerAngles({0, 45, 0});
    ASSERT_TRUE(NavMesh::Bake());
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, Floor, 0}, {30, Floor + 1, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    NavMeshHit hit;
    // A corner of the turned platform's diagonal lies further out than its unturned side.
    ASSERT_TRUE(NavMesh::SamplePosition({30 + 5, Floor + 1, 0}, hit, 0.5f));
    EXPECT_NEAR(hit.position.y, Floor + 1, 0.25f);
}

TEST_F(NavMeshBuild, BadSourceContentIsReportedAndLeftOut) {
    auto* bad = GameObject::Create("Bad")->AddComponent<NavMeshSource>();
    bad->vertices = {{0, 3, 0}, {1, 3, 0}};
    // Two mistakes in one list: index 7 where there are just 2 vertices, and five indices, which
    // do not make whole triangles. Both must be reported.
    bad->triangles = {0, 1, 7, 0, 1};
    auto* badArea = Box("Odd", {0, 5, 0}, {1, 1, 1}, true);
    badArea->area = 40;
    // Has to exist before Bake, since the sources are checked during the build. Bake itself still
    // succeeds, because the good floor is built without the bad parts.
    LogCapture log;
    ASSERT_TRUE(NavMesh::Bake());
    EXPECT_TRUE(log.Contains("NavMeshSource on 'Bad'"));
    EXPECT_TRUE(log.Contains("point past the 2 vertices"));
    EXPECT_TRUE(log.Contains("not a multiple of 3"));
    EXPECT_TRUE(log.Contains("NavMeshSource on 'Odd': area must be from 0 to 15 (got 40)"));
}

TEST_F(NavMeshBuild, NoSourcesMeansNoMeshAndQueriesFail) {
    // The floor is the only source in this scene. It has to go at once, so that the Bake on the
    // next line no longer finds it.
    engine.DestroyImmediate(GameObject::Find("Ground"));
    EXPECT_FALSE(NavMesh::Bake());
    EXPECT_EQ(NavMesh::LastBuild().error, "no NavMeshSource geometry in the scene");
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 10));
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 0}, NavMesh::AllAreas, path));
}

TEST_F(NavMeshBuild, DebugLinesCoverTheMeshAndAgentPaths) {
    Wall();
    auto* agent = Agent("Walker", {-8, Floor, 0});
    ASSERT_TRUE(NavMesh::Bake());
    // No frame runs between this and DebugLines, so the agent's path must be there as soon as
    // SetDestination returns.
    ASSERT_TRUE(agent->SetDestination({8, Floor, 0}));
    NavDebugLines lines = NavMesh::DebugLines();
    ASSERT_FALSE(lines.mesh.empty());
    for (const NavDebugLine& l : lines.mesh) {
        EXPECT_LE(std::fabs(l.from.x), 20.0f);
        EXPECT_LE(std::fabs(l.from.z), 20.0f);
        EXPECT_NEAR(l.from.y, Floor, 0.3f);
        EXPECT_EQ(l.color, NavDebugLines::MeshColor);
    }
    // The wall stands between start and goal, so the path needs at least one turn and thus two
    // lines.
    ASSERT_GE(lines.paths.size(), 2u);
    // Compared without height, so lines drawn a little above or below the floor still match.
    EXPECT_LT(FlatDistance(lines.paths.front().from, {-8, Floor, 0}), 0.01f);
    EXPECT_LT(FlatDistance(lines.paths.back().to, {8, Floor, 0}), 0.01f);
    // Each line must start exactly where the one before it ended, so the lines form one unbroken
    // chain from the agent to its goal.
    for (size_t i = 1; i < lines.paths.size(); ++i)
        EXPECT_EQ(lines.paths[i].from, lines.paths[i - 1].to);
    EXPECT_TRUE(NavMesh::DebugLines(false, false).mesh.empty());
}

// Bad settings never build and say which field is wrong.
struct BadSetting {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*apply)(NavMeshSettings&);
    // Looked for both in the log and in LastBuild().error, so both must name the field.
    const char* field;
};

// ctest lists the printed parameter beside each case: the name, not the bytes.
void PrintTo(const BadSetting& c, std::ostream* os) { *os << c.name; }

// NavScene already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class NavMeshBadSettings : public NavScene, public ::testing::WithParamInterface<BadSetting> {};

// The scene has a good floor, so the one bad setting is the reason that nothing is built. The
// second half checks that the game goes on without a mesh: the agent takes a destination, stays
// exactly where it is for ten frames, and samples fail.
TEST_P(NavMeshBadSettings, ReportAndBuildNothing) {
    auto* settings = GameObject::Create("Nav")->AddComponent<NavMeshSettings>();
    GetParam().apply(*settings);
    auto* agent = Agent("Walker", {0, Floor, 0});
    LogCapture log;
    EXPECT_FALSE(NavMesh::Bake());
    EXPECT_TRUE(log.Contains("NavMeshSettings on 'Nav'")) << log.Text();
    EXPECT_TRUE(log.Contains(GetParam().field)) << log.Text();
    EXPECT_TRUE(log.Contains("no nav mesh is built")) << log.Text();
    EXPECT_NE(NavMesh::LastBuild().error.find(GetParam().field), std::string::npos);
    EXPECT_FALSE(NavMesh::LastBuild().built);
    // Agents and queries carry on without a mesh.
    agent->SetDestination({5, Floor, 5});
    engine.RunFrames(10);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_EQ(agent->transform().position(), Vector3(0, Floor, 0));
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0, Floor, 0}, hit, 1));
}

// NaN has a row of its own because each ordered comparison with it is false, so a test such as
// radius < 0 would let it through. ShortAgent shows that a height above zero can still be too low,
// and tileSize is tried both below and above its limits. The last lambda makes the row name part
// of the test name, so names must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, NavMeshBadSettings,
    ::testing::Values(
        BadSetting{"ZeroCell", [](NavMeshSettings& s) { s.cellSize = 0; }, "cellSize"},
        BadSetting{"NegativeCell", [](NavMeshSettings& s) { s.cellSize = -1; }, "cellSize"},
        BadSetting{"FlatCell", [](NavMeshSettings& s) { s.cellHeight = 0; }, "cellHeight"},
        BadSetting{"NoHeight", [](NavMeshSettings& s) { s.agentHeight = 0; }, "agentHeight"},
        BadSetting{"ShortAgent", [](NavMeshSettings& s) { s.agentHeight = 0.3f; }, "agentHeight"},
        BadSetting{"NanRadius", [](NavMeshSettings& s) { s.agentRadius = NAN; }, "agentRadius"},
        BadSetting{"NegativeRadius", [](NavMeshSettings& s) { s.agentRadius = -0.5f; }, "agentRadius"},
        BadSetting{"HugeRadius", [](NavMeshSettings& s) { s.agentRadius = 40; }, "agentRadius"},
        BadSetting{"Cliff", [](NavMeshSettings& s) { s.maxSlope = 95; }, "maxSlope"},
        BadSetting{"NegativeClimb", [](NavMeshSettings& s) { s.maxClimb = -1; }, "maxClimb"},
        BadSetting{"TinyTiles", [](NavMeshSettings& s) { s.tileSize = 4; }, "tileSize"},
        BadSetting{"HugeTiles", [](NavMeshSettings& s) { s.tileSize = 1000; }, "tileSize"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavMeshBuild, WorldTooLargeForTheSettingsIsAnErrorNotACrash) {
    auto* settings = GameObject::Create("Nav")->AddComponent<NavMeshSettings>();
    settings->cellSize = 0.01f;
    settings->tileSize = 16;
    // The floor is at the origin, so the world to cover is now more than 50000 m wide and deep,
    // far too much for cells this small.
    Box("Far", {50000, 0, 50000}, {1, 1, 1}, true);
    LogCapture log;
    EXPECT_FALSE(NavMesh::Bake());
    EXPECT_NE(NavMesh::LastBuild().error.find("raise cellSize or tileSize"), std::string::npos)
        << NavMesh::LastBuild().error;
    EXPECT_GE(log.ErrorCount(), 1);
}

TEST_F(NavMeshBuild, FarFlungAndInfiniteSpansAreAnErrorNotAnOverflow) {
    // Both signs are tried, with x and z opposed, so each axis is stretched at its low end and at
    // its high end. Converting a float this large to an integer is undefined in C++, so the tile
    // count has to be limited before any such conversion.
    for (float far : {3e38f, -3e38f}) {
        GameObject* o = GameObject::Create("Far");
        o->transform().SetPosition({far, 0, -far});
        o->AddComponent<NavMeshSource>()->size = {1, 1, 1};
        LogCapture log;
        EXPECT_FALSE(NavMesh::Bake());
        EXPECT_NE(NavMesh::LastBuild().error.find("tiles; at most"), std::string::npos)
            << NavMesh::LastBuild().error;
        // Leaves the second pass with its own far object only. Both together would be 6e38 apart,
        // beyond the largest float of about 3.4e38.
        engine.DestroyImmediate(o);
    }
}

TEST_F(NavMeshBuild, ExtraSourcesOnOneObjectAreLeftOutWithAnError) {
    GameObject* crate = GameObject::Create("Crate");
    crate->transform().SetPosition({5, 0, 5});
    // Gives the crate its shape: the sources added below set no size, and a source takes the
    // static colliders on its object as its geometry.
    crate->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
    for (int i = 0; i < 250; ++i)
        crate->AddComponent<NavMeshSource>()->walkable = false;
    LogCapture log;
    ASSERT_TRUE(NavMesh::Bake());
    // One message names the object and the count, and the build still succeeds.
    EXPECT_TRUE(log.Contains("'Crate' has 250 NavMeshSources; only the first is used")) << log.Text();
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({5, 0, 5}, hit, 0.3f)) << "the first source still blocks";
}

// ---- the cache ----

// Builds the floor (and whatever `extra` adds) in an engine of its own, as a fresh run would.
NavMeshBuildInfo BuildInFreshEngine(const std::filesystem::path& cache, void (*extra)() = nullptr) {
    // A new engine for each call, so a second call can get the mesh only from the cache folder.
    Engine engine;
    NavMesh::SetCacheDirectory(cache);
    auto* ground = GameObject::Create("Ground")->AddComponent<NavMeshSource>();
    ground->size = {40, 1, 40};
    // Runs after the floor exists, so a change can look up "Ground", and before Bake, so the
    // change is part of the input.
    if (extra) extra();
    NavMesh::Bake();
    // Returned by value: the result is complete before the local engine is destroyed.
    return NavMesh::LastBuild();
}

struct CacheChange {
    const char* name;
    void (*change)();
};

void PrintTo(const CacheChange& c, std::ostream* os) { *os << c.name; }

// One fixture for both the plain and the table-driven cache tests. The plain ones must not call
// GetParam, as they have no parameter.
class NavMeshCacheTest : public ::testing::TestWithParam<CacheChange> {
protected:
    test::TempDir cache;
};

TEST_F(NavMeshCacheTest, UnchangedInputLoadsTheCachedMesh) {
    NavMeshBuildInfo first = BuildInFreshEngine(cache.path());
    ASSERT_TRUE(first.built) << first.error;
    EXPECT_FALSE(first.fromCache);
    EXPECT_TRUE(std::filesystem::exists(first.cacheFile));
    EXPECT_EQ(first.cacheFile.parent_path(), cache.path());

    // Same scene, new engine: the hash matches the file, so the mesh is loaded, and its counts
    // must equal those of the built one.
    NavMeshBuildInfo second = BuildInFreshEngine(cache.path());
    ASSERT_TRUE(second.built);
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.inputHash, first.inputHash);
    EXPECT_EQ(second.polygonCount, first.polygonCount);
    EXPECT_EQ(second.tileCount, first.tileCount);
}

// Meshes shipped with the content: used while they match and never copied; out of date, the mesh
// is built into the cache as before, and a cached copy left from then goes once the shipped one matches.
TEST_F(NavMeshCacheTest, ShippedMeshIsUsedWhileItsInputMatches) {
    test::TempDir shipped;
    // Makes the shipped mesh by using that folder as the cache of an ordinary build.
    NavMeshBuildInfo baked = BuildInFreshEngine(shipped.path());
    ASSERT_TRUE(baked.built) << baked.error;
    // Does the same as BuildInFreshEngine but with both folders set. The floor must stay the same
    // in the two helpers, or the hashes differ and the shipped mesh never matches.
    auto inShippedFolder = [&](void (*extra)()) {
        Engine engine;
        NavMesh::SetShippedDirectory(shipped.path());
        NavMesh::SetCacheDirectory(cache.path());
        auto* ground = GameObject::Create("Ground")->AddComponent<NavMeshSource>();
        ground->size = {40, 1, 40};
        if (extra) extra();
        NavMesh::Bake();
        return NavMesh::LastBuild();
    };
    auto cachedFiles = [&] {
        return std::distance(std::filesystem::directory_iterator(cache.path()), std::filesystem::directory_iterator());
    };

    NavMeshBuildInfo used = inShippedFolder(nullptr);
    EXPECT_TRUE(used.built && used.fromCache && used.shipped);
    // The reported file is the one in the shipped folder.
    EXPECT_EQ(used.cacheFile, baked.cacheFile);
    EXPECT_EQ(cachedFiles(), 0) << "nothing copied into the player's data";

    // The plus turns the lambda into a plain function pointer, the type that both helpers take.
    auto moved = +[] { GameObject::Find("Ground")->transform().SetPosition({1, 0, 0}); };
    NavMeshBuildInfo changed = inShippedFolder(moved);
    EXPECT_TRUE(changed.built);
    EXPECT_FALSE(changed.shipped || changed.fromCache);
    EXPECT_EQ(cachedFiles(), 1);
    // The shipped mesh is still out of date, so this second run is served by the copy that the run
    // before wrote.
    EXPECT_TRUE(inShippedFolder(moved).fromCache);

    // The content catches up: the shipped mesh serves and the copy is dropped.
    BuildInFreshEngine(shipped.path(), moved);
    EXPECT_TRUE(inShippedFolder(moved).shipped);
    EXPECT_EQ(cachedFiles(), 0);
}

// Runs the original, the change, the change again and the original again. Only the third run may
// load from disk, because the scene keeps one cache file and each rebuild replaces it.
TEST_P(NavMeshCacheTest, ChangedInputIsBuiltAgain) {
    NavMeshBuildInfo first = BuildInFreshEngine(cache.path());
    NavMeshBuildInfo changed = BuildInFreshEngine(cache.path(), GetParam().change);
    ASSERT_TRUE(changed.built) << changed.error;
    EXPECT_FALSE(changed.fromCache);
    EXPECT_NE(changed.inputHash, first.inputHash);
    // The cache now holds the new input; the old one is built again when it comes back.
    EXPECT_TRUE(BuildInFreshEngine(cache.path(), GetParam().change).fromCache);
    EXPECT_FALSE(BuildInFreshEngine(cache.path()).fromCache);
}

// The rows change different kinds of input: geometry, a transform, an area number and two
// settings. OtherArea leaves the shape alone, so it shows that the hash covers more than geometry.
INSTANTIATE_TEST_SUITE_P(
    Table, NavMeshCacheTest,
    ::testing::Values(
        CacheChange{"ExtraBox",
                    [] {
                        auto* b = GameObject::Create("Box")->AddComponent<NavMeshSource>();
                        b->size = {1, 2, 1};
                        b->walkable = false;
                    }},
        CacheChange{"MovedGround",
                    [] {
                        GameObject::Find("Ground")->transform().SetPosition({1, 0, 0});
                    }},
        CacheChange{"OtherArea", [] { GameObject::Find("Ground")->GetComponent<NavMeshSource>()->area = 2; }},
        CacheChange{"AgentRadius",
                    [] { GameObject::Create("Nav")->AddComponent<NavMeshSettings>()->agentRadius = 1; }},
        CacheChange{"CellSize",
                    [] { GameObject::Create("Nav")->AddComponent<NavMeshSettings>()->cellSize = 0.3f; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavMeshCacheTest, DamagedCacheIsRebuiltWithAWarning) {
    NavMeshBuildInfo first = BuildInFreshEngine(cache.path());
    std::string bytes = test::ReadFile(first.cacheFile);
    // Makes sure that there is a real file to damage, so that a changed middle byte and a cut to
    // one third mean something.
    ASSERT_GT(bytes.size(), 100u);
    // A changed byte, a short file and an empty file. The plus signs give the three lambdas one
    // common pointer type, without which the braced list would not compile.
    for (auto damage :
         {+[](std::string& b) { b[b.size() / 2] ^= 0x5a; }, +[](std::string& b) { b.resize(b.size() / 3); },
          +[](std::string& b) { b.clear(); }}) {
        // Each round starts from the good bytes, so the kinds of damage do not add up.
        std::string broken = bytes;
        damage(broken);
        test::WriteFile(first.cacheFile, broken);
        NavMeshBuildInfo again = BuildInFreshEngine(cache.path());
        EXPECT_TRUE(again.built);
        EXPECT_FALSE(again.fromCache);
        EXPECT_EQ(again.polygonCount, first.polygonCount);
        // The rebuild replaced the damaged file.
        EXPECT_EQ(test::ReadFile(first.cacheFile), bytes);
    }
}

TEST(NavMeshCacheFile, RefusesOtherInputAndNamesFilesSafely) {
    test::TempDir dir;
    NavMeshData data;
    data.tileSize = 64;
    // The second layer is empty on purpose of the round trip: it must come back as an empty layer
    // and not disappear.
    data.layers = {{1, 2, 3}, {}};
    auto file = NavMeshCache::FileFor(dir.path(), "../Level 1/Town");
    EXPECT_EQ(file.parent_path(), dir.path());
    // The leading dot, both slashes and the space each become an underscore, while the second dot
    // stays. The result is a single file name that cannot lead out of the folder.
    EXPECT_EQ(file.filename(), "_._Level_1_Town.navmesh");
    EXPECT_EQ(NavMeshCache::FileFor(dir.path(), "").filename(), "scene.navmesh");
    std::string why;
    ASSERT_TRUE(NavMeshCache::Write(file, 42, data, why)) << why;
    NavMeshData back;
    // The file was written for hash 42, so asking for 43 is refused with a reason, although the
    // file itself is intact.
    EXPECT_FALSE(NavMeshCache::Read(file, 43, back, why));
    EXPECT_EQ(why, "the cached mesh was built from other input");
    ASSERT_TRUE(NavMeshCache::Read(file, 42, back, why)) << why;
    EXPECT_EQ(back.layers, data.layers);
    EXPECT_EQ(back.tileSize, 64);
    EXPECT_FALSE(NavMeshCache::Read(dir / "missing.navmesh", 42, back, why));
}

TEST(NavMeshCacheOff, AnEmptyFolderBuildsWithoutWriting) {
    test::TempDir dir;
    Engine engine;
    NavMesh::SetCacheDirectory({});
    GameObject::Create("Ground")->AddComponent<NavMeshSource>()->size = {10, 1, 10};
    ASSERT_TRUE(NavMesh::Bake());
    // With no cache folder the bake still succeeds, and the record names no file.
    EXPECT_TRUE(NavMesh::LastBuild().cacheFile.empty());
}

TEST_F(NavMeshBuild, ChangesInTheSceneRebuildOnNextUse) {
    ASSERT_TRUE(NavMesh::Bake());
    uint64_t before = NavMesh::LastBuild().inputHash;
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-8, Floor, 0}, {8, Floor, 0}, NavMesh::AllAreas, path));
    EXPECT_NEAR(path.Length(), 16, 0.01f);
    // No Bake follows: the next CalculatePath must see the new wall and rebuild first. The length
    // then goes from 16 m to at least 25.6 m.
    Wall();
    ASSERT_TRUE(NavMesh::CalculatePath({-8, Floor, 0}, {8, Floor, 0}, NavMesh::AllAreas, path));
    EXPECT_GT(path.Length(), 20);
    EXPECT_NE(NavMesh::LastBuild().inputHash, before);
    // Destroying the wall brings the straight path back.
    engine.DestroyImmediate(GameObject::Find("Wall"));
    ASSERT_TRUE(NavMesh::CalculatePath({-8, Floor, 0}, {8, Floor, 0}, NavMesh::AllAreas, path));
    EXPECT_NEAR(path.Length(), 16, 0.01f);
    // The same scene gives the same hash again, so the hash depends on what the scene holds and
    // not on how often it changed.
    EXPECT_EQ(NavMesh::LastBuild().inputHash, before);
}

} // namespace

namespace {

TEST(NavMeshColliders, StaticCollidersOnASourceAreItsGeometry) {
    test::TempDir cache;
    // Declared after the folder, so it is destroyed first and the folder outlives it.
    Engine engine;
    NavMesh::SetCacheDirectory(cache.path());
    const float floor = 0.5f;
    auto* ground = GameObject::Create("Ground");
    ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    ground->AddComponent<NavMeshSource>();
    auto* wall = GameObject::Create("Wall");
    wall->transform().SetPosition({0, 2, 0});
    wall->AddComponent<BoxCollider>()->SetSize({1, 3, 20});
    wall->AddComponent<NavMeshSource>()->walkable = false;
    auto* pier = GameObject::Create("Pier");
    // A flat strip from x = 20 to 30 that continues the ground at the same height. The goal at x =
    // 26 lies on it, so a complete path needs the collider's triangles.
    pier->AddComponent<MeshCollider>()->SetTriangles(
        {{20, floor, -2}, {20, floor, 2}, {30, floor, 2}, {30, floor, -2}}, {0, 1, 2, 0, 2, 3});
    pier->AddComponent<NavMeshSource>();
    // Triggers, and sources told to leave colliders out, add nothing.
    auto* zone = GameObject::Create("Zone");
    auto* trigger = zone->AddComponent<BoxCollider>();
    trigger->SetSize({10, 1, 10});
    trigger->SetCenter({0, 0, 30});
    // Makes this box a trigger, which leaves the zone's source without geometry; the log must say
    // so.
    trigger->SetIsTrigger(true);
    zone->AddComponent<NavMeshSource>();
    auto* ignored = GameObject::Create("Ignored");
    ignored->transform().SetPosition({-30, 0, 0});
    ignored->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
    ignored->AddComponent<NavMeshSource>()->useColliders = false;

    LogCapture log;
    ASSERT_TRUE(NavMesh::Bake()) << NavMesh::LastBuild().error;
    EXPECT_TRUE(log.Contains("NavMeshSource on 'Zone' has no geometry"));
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-8, floor, 0}, {26, floor, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_GT(path.Length(), 2 * std::sqrt(64.0f + 100.0f));
    NavMeshHit hit;
    // This point and the next are 10 m beyond the ground's edges, so only the trigger or the
    // ignored box could have put mesh there.
    EXPECT_FALSE(NavMesh::SamplePosition({0, floor, 30}, hit, 1));
    EXPECT_FALSE(NavMesh::SamplePosition({-30, floor, 0}, hit, 1));
}

} // namespace

namespace {

TEST(NavMeshCacheFolder, DefaultsToTheBuildFolderUnlessTheEnvironmentNamesOne) {
    const char* outer = std::getenv("CONVOY_NAV_CACHE");
    // Copied at once, because later changes to the environment may invalidate the pointer from
    // getenv. After this, outer only tells whether the variable was set.
    std::string saved = outer ? outer : "";
    unsetenv("CONVOY_NAV_CACHE");
    {
        // Created while the variable is unset and gone before it is set again, so this engine sees
        // only the default.
        Engine engine;
        EXPECT_EQ(NavMesh::CacheDirectory(), std::filesystem::path(CONVOY_BINARY_DIR) / "navcache");
    }
    setenv("CONVOY_NAV_CACHE", "/tmp/elsewhere", 1);
    EXPECT_EQ(NavMesh::DefaultCacheDirectory(), "/tmp/elsewhere");
    // Puts the environment back for later tests in this process. A variable that was set but empty
    // stays different from one that was not set.
    if (outer)
        setenv("CONVOY_NAV_CACHE", saved.c_str(), 1);
    else
        unsetenv("CONVOY_NAV_CACHE");
}

} // namespace
