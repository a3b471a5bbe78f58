// The content ships the nav meshes of its scenes: they must match the scenes as they are now, and
// a first start with an empty data folder uses them instead of building one.

#include "app/host/Host.h"
#include "app/host/NavBake.h"
#include "engine/nav/NavMesh.h"
#include "engine/serialize/ContentLibrary.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

std::string ContentDir() { return (test::SourceDir() / "content").string(); }

TEST(ShippedNavMesh, EveryScenesMeshIsUpToDate) {
    EXPECT_EQ(app::StaleNavMeshes(ContentDir()), std::vector<std::string>{})
        << "run `convoy bake-navmesh` after changing a scene's nav mesh input";
}

TEST(ShippedNavMesh, FirstStartOfTheGameplaySceneBuildsNothing) {
    engine::ContentLibrary library(ContentDir());
    int gameplay = -1;
    for (size_t i = 0; i < library.scenePaths().size(); ++i)
        if (library.scenePaths()[i] == "scenes/gameplay.json") gameplay = static_cast<int>(i);
    ASSERT_GE(gameplay, 0);
    test::TempDir prefs;
    app::Options o;
    o.headless = true;
    o.contentDir = ContentDir();
    o.scene = gameplay;
    o.prefsDir = prefs.path().string();
    {
        app::Session session(o);
        std::string error;
        ASSERT_TRUE(session.Start(error)) << error;
        session.Frame(o.dt);
        engine::NavMeshBuildInfo info = engine::NavMesh::LastBuild();
        EXPECT_TRUE(info.built);
        EXPECT_TRUE(info.shipped);
    }
    EXPECT_FALSE(std::filesystem::exists(prefs.path() / "navmesh" / "gameplay.navmesh"));
}

} // namespace
