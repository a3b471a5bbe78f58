#include "engine/platform/Prefs.h"
#include "engine/serialize/ContentLibrary.h"
#include "game/core/PrefKeys.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>

namespace {

int RangeIndex() {
    engine::ContentLibrary library(test::SourceDir() / "content");
    const auto& scenes = library.scenePaths();
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i] == "scenes/range.json") return static_cast<int>(i);
    return -1;
}

// The game program plays the shooting range headless: a player who owns every gun takes each out
// with its number key, turns to its target with the look axes, fires with the fire button and
// reloads with the reload button.
TEST(RangeRun, EveryGunIsTakenOutFiredAtItsTargetAndReloaded) {
    const std::filesystem::path convoy = test::BinaryDir() / "app/convoy";
    ASSERT_TRUE(std::filesystem::exists(convoy)) << convoy;
    const int scene = RangeIndex();
    ASSERT_GE(scene, 0) << "scenes/range.json is not in the build order";
    test::TempDir prefs;
    engine::Prefs::Open(prefs.path());
    for (int gun = 0; gun < 6; ++gun)
        engine::Prefs::SetInt(game::PrefKeys::Gun(gun), 1);
    engine::Prefs::Close();
    const std::string command = convoy.string() + " --headless --scene " + std::to_string(scene) + " --prefs " +
                                prefs.path().string() + " --script " +
                                test::Fixture("weapons/range-run.json").string() + " --log";
    std::string out;
    ASSERT_EQ(test::RunCommand(command, out), 0) << out;

    const std::pair<const char*, const char*> targets[] = {
        {"pistol", "Steel 10 m"}, {"mp5", "Mound 25 m"}, {"shotgun", "Mound 10 m"},
        {"ak47", "Dummy 50 m"},   {"m4", "Steel 50 m"},  {"sniper", "Dummy 100 m"}};
    for (const auto& [gun, target] : targets) {
        EXPECT_NE(out.find(std::string("hit ") + target), std::string::npos) << gun << "\n" << out;
        EXPECT_NE(out.find(std::string(") with ") + gun), std::string::npos) << gun;
        EXPECT_NE(out.find(std::string("weapon ") + gun + " reloads"), std::string::npos) << gun;
    }
    for (const char* shown : {"weapon 0 Pistol out", "weapon 1 MP5 out", "weapon 2 Shotgun out", "weapon 3 AK-47 out",
                              "weapon 4 M4 Carbine out", "weapon 5 Sniper Rifle out"})
        EXPECT_NE(out.find(shown), std::string::npos) << shown;
    EXPECT_NE(out.find("killed Dummy 100 m with sniper"), std::string::npos);
    // Each gun's hits land on what it was aimed at or around it, never on its own spent cases.
    EXPECT_EQ(out.find("hit Shell"), std::string::npos);
}

} // namespace
