/*
 * Runs the scenes of a content folder one after another, each in a headless session of its own,
 * and sorts them by the state of their nav mesh. BakeAll calls BakeScene in build order and counts
 * failures; BakeNavMeshes prints the outcomes and makes an exit code of them, while StaleNavMeshes
 * returns the paths that need attention. Sessions set process-wide state such as the preference
 * store and the nav mesh directories, so two must not overlap.
 */
#include "app/host/NavBake.h"

#include "app/host/Host.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavMesh.h"
#include "engine/serialize/ContentLibrary.h"

#include <cstdio>
#include <filesystem>
#include <random>

namespace app {

namespace {

// Built comes only from baking and Stale only from checking, while the others can come from both.
// NoMesh also covers a scene that had switched to another by the time it was looked at.
enum class Outcome { NoMesh, UpToDate, Built, Stale, Failed };

// One scene loaded headless as the game starts it, with a throwaway preference folder; its mesh is
// looked for in (and, unless checking, built into) the content's folder.
Outcome BakeScene(const std::string& dir, int scene, const std::string& path, bool checkOnly,
                  std::string& error) {
    // The random suffix keeps bakes running at the same time out of each other's preferences.
    std::filesystem::path prefs = std::filesystem::temp_directory_path() /
                                  ("convoy-navbake-" + std::to_string(std::random_device{}()));
    const std::filesystem::path folder = std::filesystem::path(dir) / kNavMeshFolder;
    Outcome outcome = Outcome::NoMesh;
    {
        // The session lives in this inner scope so that its destructor closes the preference store
        // before the folder is removed below.
        Options o;
        o.headless = true;
        o.contentDir = dir;
        o.scene = scene;
        o.prefsDir = prefs.string();
        Session session(o);
        session.BeforeFirstScene([&](engine::Engine&) {
            // Replaces the directories that Start has just set. A check offers the folder as
            // shipped meshes and gives no cache; a bake gives no shipped meshes and uses the
            // folder as the cache, so new meshes land in the content.
            engine::NavMesh::SetShippedDirectory(checkOnly ? folder : std::filesystem::path());
            engine::NavMesh::SetCacheDirectory(checkOnly ? std::filesystem::path() : folder);
        });
        if (!session.Start(error)) {
            outcome = Outcome::Failed;
        } else {
            // The first frames place what the scene's start-up activates.
            for (int i = 0; i < 3; ++i)
                session.Frame(o.dt);
            // A scene that moves on by itself (the loading screen) leaves the next one to its own turn.
            bool own = session.engine().activeScene().name() == std::filesystem::path(path).stem().string();
            engine::NavMeshBuildInfo info;
            // A path such as scenes/Town.json has the stem Town, which must equal the active
            // scene's name. Otherwise the mesh of some other scene would be reported under this
            // path.
            if (own) {
                engine::NavMesh::Bake();
                info = engine::NavMesh::LastBuild();
            }
            // Nothing built from zero triangles counts as a scene without a mesh; nothing built
            // although there were triangles counts as a failure.
            if (!own || (!info.built && info.triangleCount == 0)) {
                outcome = Outcome::NoMesh;
            } else if (!info.built) {
                outcome = Outcome::Failed;
                error = info.error;
            } else if (checkOnly) {
                outcome = info.shipped ? Outcome::UpToDate : Outcome::Stale;
            } else {
                outcome = info.fromCache ? Outcome::UpToDate : Outcome::Built;
            }
        }
    }
    // With an error_code remove_all reports trouble instead of throwing, so a folder that cannot
    // be removed does not cost the outcome.
    std::error_code ec;
    std::filesystem::remove_all(prefs, ec);
    return outcome;
}

std::vector<std::pair<std::string, Outcome>> BakeAll(const std::string& dir, bool checkOnly, int& failures) {
    engine::ContentLibrary library(dir);
    std::vector<std::pair<std::string, Outcome>> out;
    failures = 0;
    for (size_t i = 0; i < library.scenePaths().size(); ++i) {
        std::string error;
        // The position in scenePaths doubles as the build index the session starts in.
        Outcome o = BakeScene(dir, static_cast<int>(i), library.scenePaths()[i], checkOnly, error);
        if (o == Outcome::Failed) {
            std::fprintf(stderr, "%s: %s\n", library.scenePaths()[i].c_str(), error.c_str());
            ++failures;
        }
        out.emplace_back(library.scenePaths()[i], o);
    }
    return out;
}

} // namespace

std::vector<std::string> StaleNavMeshes(const std::string& dir) {
    int failures = 0;
    std::vector<std::string> stale;
    // A failed scene is listed too, since its mesh could not be confirmed as current.
    for (const auto& [scene, outcome] : BakeAll(dir, true, failures))
        if (outcome == Outcome::Stale || outcome == Outcome::Failed) stale.push_back(scene);
    return stale;
}

int BakeNavMeshes(const std::string& dir, bool checkOnly) {
    int failures = 0;
    int stale = 0;
    for (const auto& [scene, outcome] : BakeAll(dir, checkOnly, failures)) {
        const char* what = outcome == Outcome::NoMesh     ? "no nav mesh"
                           : outcome == Outcome::UpToDate ? "up to date"
                           : outcome == Outcome::Built    ? "built"
                           : outcome == Outcome::Stale    ? "missing or out of date"
                                                          : "failed";
        stale += outcome == Outcome::Stale;
        std::printf("%s: %s\n", scene.c_str(), what);
    }
    // As Stale comes only from a check, a baking run returns 1 only for scenes that failed.
    return failures || stale ? 1 : 0;
}

} // namespace app
