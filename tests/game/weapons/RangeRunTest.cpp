#include "engine/platform/Prefs.h"
#include "engine/serialize/ContentLibrary.h"
#include "game/core/PrefKeys.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace {

int RangeIndex() {
    engine::ContentLibrary library(test::SourceDir() / "content");
    const auto& scenes = library.scenePaths();
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == "scenes/range.json") return static_cast<int>(i);
    return -1;
}

// The game program in the range with every gun owned, playing `script`; the event log is returned.
std::string PlayRange(const std::string& script, const std::string& extra = {}) {
    const std::filesystem::path convoy = test::BinaryDir() / "app/convoy";
    EXPECT_TRUE(std::filesystem::exists(convoy)) << convoy;
    const int scene = RangeIndex();
    EXPECT_GE(scene, 0) << "scenes/range.json is not in the build order";
    test::TempDir prefs;
    engine::Prefs::Open(prefs.path());
    for (int gun = 0; gun < 6; ++gun)
        engine::Prefs::SetInt(game::PrefKeys::Gun(gun), 1);
    engine::Prefs::Close();
    const std::string command = convoy.string() + " --headless --scene " + std::to_string(scene) + " --prefs " +
                                prefs.path().string() + " --script " + test::Fixture(script).string() + " --log" +
                                extra;
    std::string out;
    EXPECT_EQ(test::RunCommand(command, out), 0) << out;
    return out;
}

// The game program plays the shooting range headless: a player who owns every gun takes each out
// with its number key, turns to its target with the look axes, fires with the fire button and
// reloads with the reload button.
TEST(RangeRun, EveryGunIsTakenOutFiredAtItsTargetAndReloaded) {
    const std::string out = PlayRange("weapons/range-run.json");

    // Each gun hits the row of targets it was turned to (spread may take a shot to a neighbour).
    const std::pair<const char*, const char*> rows[] = {{"pistol", "10"}, {"mp5", "25"}, {"shotgun", "10"},
                                                        {"ak47", "50"},   {"m4", "50"},  {"sniper", "100"}};
    for (const auto& [gun, metres] : rows) {
        const std::regex hit(std::string("hit [A-Za-z ]+ ") + metres + " m \\([a-zA-Z ]+\\) with " + gun);
        EXPECT_TRUE(std::regex_search(out, hit)) << gun << " at " << metres << " m\n" << out;
        EXPECT_NE(out.find(std::string("weapon ") + gun + " reloads"), std::string::npos) << gun;
    }
    for (const char* shown : {"weapon 1 Pistol out", "weapon 2 MP5 out", "weapon 3 Shotgun out", "weapon 4 AK-47 out",
                              "weapon 5 M4 Carbine out", "weapon 6 Sniper Rifle out"})
        EXPECT_NE(out.find(shown), std::string::npos) << shown;
    // Kills by gun: the shotgun's charge breaks the glass pane, the sniper drops the far dummy (the
    // guns spray the same way every run).
    for (const char* kill : {"killed Pane 10 m with shotgun", "killed Dummy 100 m with sniper"})
        EXPECT_NE(out.find(kill), std::string::npos) << kill;
    // Each gun's hits land on what it was aimed at or around it, never on its own spent cases.
    EXPECT_EQ(out.find("hit Shell"), std::string::npos);
}

// Writes the range pictures of the README, each a frame just after a shot, while the muzzle light
// and the tracer show: the M4 walked up to the 10 m wooden board after a few bursts, and the M4's
// first burst down the range in the scripted run. Run with CONVOY_DOCS_PICTURES=<folder>; skipped
// otherwise.
TEST(DocsPictures, WoodImpactsAndTracersInTheRange) {
    const char* dir = std::getenv("CONVOY_DOCS_PICTURES");
    if (!dir) GTEST_SKIP() << "set CONVOY_DOCS_PICTURES to a folder to write the pictures";
    struct Picture {
        const char* script;
        int frame;
        const char* file;
        const char* hit;
    };
    for (Picture p : {Picture{"weapons/range-wood.json", 513, "weapons-wood-impacts.png", "hit Board 10 m (Wood) with m4"},
                      Picture{"weapons/range-run.json", 1608, "weapons-m4-tracers.png", "with m4"}}) {
        const std::string picture = std::string(dir) + "/" + p.file;
        const std::string out =
            PlayRange(p.script, " --screenshot " + picture + " --at-frame " + std::to_string(p.frame));
        EXPECT_NE(out.find(p.hit), std::string::npos) << p.file << "\n" << out;
        EXPECT_TRUE(std::filesystem::exists(picture)) << picture;
    }
}

} // namespace

namespace {

// The range scene is the yard as it is, with the player standing at the range's firing line: it
// must not drift from the yard when the yard changes.
TEST(RangeScene, IsTheYardWithThePlayerAtTheFiringLine) {
    auto yard = nlohmann::json::parse(test::ReadFile(test::SourceDir() / "content/scenes/yard.json"));
    auto range = nlohmann::json::parse(test::ReadFile(test::SourceDir() / "content/scenes/range.json"));
    bool placed = false;
    for (auto& o : range["objects"])
        if (o.value("template", "") == "templates/fps/player.json") {
            EXPECT_EQ(o["transform"]["position"], nlohmann::json::parse("[-39.2, 0, 30]"));
            placed = true;
            for (auto& y : yard["objects"])
                if (y.value("template", "") == "templates/fps/player.json") y["transform"] = o["transform"];
        }
    EXPECT_TRUE(placed);
    yard["name"] = range["name"];
    EXPECT_EQ(yard, range) << "make scenes/range.json again from scenes/yard.json";
}

} // namespace
