/*
 * Feeds JSON texts to WeaponTable::Parse and checks the guns and the problems that come back.
 * Faulty values still give a table, with the value clamped or left at its default and a problem
 * noted, while text that is no table gives null. A good table is then used to check the shop's
 * comparison figures. The last test parses the shipped balance file, so an edit to that file can
 * fail it.
 */
#include "game/weapons/WeaponTable.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using game::WeaponTable;

namespace {

// Adds to the caller's list without emptying it, so a test that parses twice must clear the list
// or count both. The file name only labels the messages.
std::shared_ptr<WeaponTable> Parse(const std::string& text, std::vector<std::string>& problems) {
    return WeaponTable::Parse(text, "balance.json", problems);
}

TEST(WeaponTable, BadValuesAreReportedOnceEachAndClamped) {
    std::vector<std::string> problems;
    // Of four entries two survive: the one without a name and the second "a" are dropped, each
    // with a problem of its own.
    auto t = Parse(R"({"weapons": [
        {"name": "a", "fireRate": 0, "bulletsPerClip": 10, "bulletsToReload": 0, "shotSpread": -1,
         "ammo": 500, "maxAmmo": 100, "colour": "red"},
        {"damage": 5},
        {"name": "a"},
        {"name": "b", "damage": "lots", "semiAuto": 1}]})",
                   problems);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->weapons.size(), 2u);
    const auto& a = *t->Find("a");
    EXPECT_GT(a.fireRate, 0.0f) << "a zero rate would fire every frame";
    EXPECT_EQ(a.bulletsToReload, 1) << "a reload batch of 0 never ends";
    EXPECT_EQ(a.shotSpread, 0.0f);
    // 500 is cut to the maxAmmo of 100 given in the same entry.
    EXPECT_EQ(a.ammo, 100);
    EXPECT_EQ(t->Find("b")->damage, 10) << "a value of the wrong type keeps the default";
    EXPECT_FALSE(t->Find("b")->semiAuto);
    // fireRate, bulletsToReload, shotSpread, ammo, colour; no name; duplicate; damage, semiAuto.
    EXPECT_EQ(problems.size(), 9u);
    for (const auto& p : problems)
        EXPECT_NE(p.find("balance.json: weapon "), std::string::npos) << p;
}

TEST(WeaponTable, NumbersBeyondTheirTypeAreClampedOrRefused) {
    std::vector<std::string> problems;
    // Both numbers fit a double but not an int, so they can be read and then clamped. The checks
    // look only at the sign, which a wrapped value could get wrong.
    auto t = Parse(R"({"weapons": [{"name": "a", "damage": 1e12, "bulletsPerClip": -1e300}]})", problems);
    ASSERT_TRUE(t);
    EXPECT_EQ(problems.size(), 2u);
    EXPECT_GT(t->Find("a")->damage, 0);
    EXPECT_GT(t->Find("a")->bulletsPerClip, 0);
    problems.clear();
    // 1e999 is too large even for a double, so the JSON itself cannot be read and there is no
    // table at all.
    EXPECT_FALSE(Parse(R"({"weapons": [{"name": "a", "damage": 1e999}]})", problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("number overflow"), std::string::npos) << problems[0];
}

TEST(WeaponTable, NotATableIsRefused) {
    std::vector<std::string> problems;
    // The first text is valid JSON but an array; the second breaks off before its closing brace.
    // Each adds one problem.
    EXPECT_FALSE(Parse("[1, 2]", problems));
    EXPECT_FALSE(Parse("{\"weapons\": 3", problems));
    EXPECT_EQ(problems.size(), 2u);
}

TEST(WeaponTable, TheShopSlidersCompareEachGunWithTheBestInTheShop) {
    std::vector<std::string> problems;
    // "hidden" has the highest damage and rate but is not for sale. If it counted, the slow gun's
    // damage would come out as 100 / 1000 = 0.1 and not 1.
    auto t = Parse(R"({"weapons": [
        {"name": "slow", "shop": true, "damage": 100, "fireRate": 1.0, "shotSpread": 0.01, "bulletsPerClip": 10, "ammo": 0, "maxAmmo": 90},
        {"name": "hidden", "damage": 1000, "fireRate": 0.02},
        {"name": "fast", "shop": true, "damage": 10, "projectileCount": 2, "fireRate": 0.1, "shotSpread": 0.05, "bulletsPerClip": 30, "ammo": 0, "maxAmmo": 90}]})",
                   problems);
    ASSERT_TRUE(t && problems.empty());
    auto specs = t->ShopSpecifications();
    ASSERT_EQ(specs.size(), 2u) << "only the shop's guns";
    EXPECT_FLOAT_EQ(specs[0].damage, 1.0f);
    // Damage counts all projectiles of a shot: 10 x 2 = 20 against the best 100 gives 0.2.
    EXPECT_FLOAT_EQ(specs[1].damage, 0.2f);
    EXPECT_FLOAT_EQ(specs[1].fireRate, 1.0f);
    // A shorter interval is better, so the ratio is turned round: 0.1 / 1.0 = 0.1.
    EXPECT_FLOAT_EQ(specs[0].fireRate, 0.1f);
    EXPECT_GT(specs[0].accuracy, specs[1].accuracy);
    EXPECT_FLOAT_EQ(specs[0].noOfClips, 1.0f);
    // The loaded clip counts along with the reserve: (90 + 30) / 30 = 4 clips against (90 + 10) /
    // 10 = 10 gives 0.4.
    EXPECT_FLOAT_EQ(specs[1].noOfClips, 0.4f);
}

TEST(WeaponTable, TheShippedTableHoldsTheShopsSixGunsInButtonOrder) {
    std::vector<std::string> problems;
    auto t = WeaponTable::Parse(test::ReadFile(test::SourceDir() / "content/weapons/balance.json"),
                                "weapons/balance.json", problems);
    ASSERT_TRUE(t);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    std::vector<std::string> names;
    for (const auto* w : t->ShopGuns())
        names.push_back(w->name);
    // The comparison includes the order, so moving a gun within the shop's sequence fails here
    // just as removing one does.
    EXPECT_EQ(names, (std::vector<std::string>{"pistol", "mp5", "shotgun", "ak47", "m4", "sniper"}));
    EXPECT_TRUE(t->Find("rocket") && t->Find("grenade"));
    EXPECT_LT(t->Find("shotgun")->bulletsToReload, t->Find("shotgun")->bulletsPerClip)
        << "loads shell by shell";
}

} // namespace
