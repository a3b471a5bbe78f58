/*
 * Checks the weapon shop from the outside: the tests load its scene, press thumbnails and buttons
 * by path, and compare what is shown with the prefs, the shop's lists and the weapon held by the
 * scene controller. Selecting a gun and carrying it are separate states: a thumbnail press moves
 * the selection and its panel, while the carried weapon changes when the gun is owned or has just
 * been bought. The last test builds a small shop by hand, with lists of unequal length.
 */
#include "FrontendTest.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/PrefKeys.h"
#include "game/core/SceneController.h"
#include "game/frontend/GunDescription.h"
#include "game/frontend/WeaponSelectionController.h"

using namespace engine;
using game::WeaponSelectionController;
namespace PrefKeys = game::PrefKeys;

namespace {

class WeaponShop : public frontendtest::FrontendTest {
protected:
    static constexpr const char* kShop = "Canvas/WeaponShop";
    WeaponSelectionController& shop() const { return Get<WeaponSelectionController>(kShop); }
    // Object names count from 1 and gun numbers from 0, so gun 2 is found under "Gun 3".
    std::string Thumb(int gun) const {
        return std::string(kShop) + "/GunList/Content/Gun " + std::to_string(gun + 1);
    }
    std::string Panel(int gun) const { return std::string(kShop) + "/Panels/Gun " + std::to_string(gun + 1); }
    int Weapon() const { return game::SceneController::instance->currentWeapon; }
    int Cash() const { return Prefs::GetInt(PrefKeys::PlayerCash); }
};

TEST_F(WeaponShop, FirstVisitOwnsTheFreeGunsOnly) {
    Load(kWeaponShop);
    const std::vector<int>& prices = shop().gunPrices;
    ASSERT_GE(shop().gunCount(), 6);
    int free = 0;
    for (int gun = 0; gun < shop().gunCount(); ++gun) {
        bool isFree = prices[static_cast<size_t>(gun)] == 0;
        // Adds 1 for each gun priced 0. The total of 2 has to agree with the "owned 0 1" in the
        // log line below.
        free += isFree;
        EXPECT_EQ(Prefs::GetInt(PrefKeys::Gun(gun)), isFree ? 1 : 0) << gun;
        EXPECT_EQ(Active(Thumb(gun) + "/Lock"), !isFree) << gun;
        EXPECT_EQ(Active(Panel(gun)), gun == 0) << gun;
    }
    EXPECT_EQ(free, 2);
    // Next goes with an owned selection and BuyButton with one still for sale. Gun 0 is free and
    // selected at the start, so Next shows.
    EXPECT_TRUE(Active(std::string(kShop) + "/WS_UI/Next"));
    EXPECT_FALSE(Active(std::string(kShop) + "/BuyButton"));
    EXPECT_EQ(Weapon(), 0);
    EXPECT_TRUE(HasLine("weapon shop: cash 0, gun 0 selected, owned 0 1"));
}

TEST_F(WeaponShop, EachPanelShowsItsGunsSpecification) {
    Load(kWeaponShop);
    for (int gun = 0; gun < shop().gunCount(); ++gun) {
        auto& d = Get<game::GunDescription>(Panel(gun));
        const auto& expected = shop().gun_specification[static_cast<size_t>(gun)];
        // Stops the test before the lines below follow a null slider.
        ASSERT_TRUE(d.damage && d.fireRate && d.accuracy && d.noOfClips) << gun;
        EXPECT_FLOAT_EQ(d.damage->value(), expected.damage) << gun;
        EXPECT_FLOAT_EQ(d.fireRate->value(), expected.fireRate) << gun;
        EXPECT_FLOAT_EQ(d.accuracy->value(), expected.accuracy) << gun;
        EXPECT_FLOAT_EQ(d.noOfClips->value(), expected.noOfClips) << gun;
        EXPECT_EQ(d.price->text, std::to_string(shop().gunPrices[static_cast<size_t>(gun)])) << gun;
    }
}

// Gun 2 is the cheapest gun for sale.
TEST_F(WeaponShop, BuyingNeedsAtLeastThePrice) {
    struct Case {
        int extra;
        bool bought;
    };
    // For a price of p the purse holds p, p - 1 and p + 1. The first and last buy the gun and
    // leave 0 and 1; the middle one is refused and keeps p - 1.
    for (Case c : {Case{0, true}, Case{-1, false}, Case{1, true}}) {
        // A new store for each round, or the gun bought in the first one would already be owned in
        // the next.
        test::TempDir store;
        Prefs::Open(store.path());
        Load(kWeaponShop);
        int price = shop().gunPrices[2];
        ASSERT_GT(price, 0);
        // Set after the load, so the purchase has to go by the stored cash and not by an amount
        // read when the scene came up.
        Prefs::SetInt(PrefKeys::PlayerCash, price + c.extra);
        Press(Thumb(2));
        EXPECT_TRUE(Active(std::string(kShop) + "/BuyButton"));
        Press(std::string(kShop) + "/BuyButton");
        EXPECT_EQ(Prefs::GetInt(PrefKeys::Gun(2)), c.bought ? 1 : 0) << c.extra;
        EXPECT_EQ(Cash(), c.bought ? c.extra : price + c.extra) << c.extra;
        EXPECT_EQ(Active(std::string(kShop) + "/NotEnoughCashScreen"), !c.bought) << c.extra;
        EXPECT_EQ(Active(Thumb(2) + "/Lock"), !c.bought) << c.extra;
        EXPECT_EQ(Active(std::string(kShop) + "/WS_UI/Next"), c.bought) << c.extra;
        EXPECT_EQ(Weapon(), c.bought ? 2 : 0) << c.extra;
        // A bought gun shows a price of 0, a refused one keeps its full price.
        EXPECT_EQ(TextOf(Panel(2) + "/Description/Price"), c.bought ? "0" : std::to_string(price)) << c.extra;
        EXPECT_EQ(TextOf(Panel(2) + "/Description/Cash"), std::to_string(Cash())) << c.extra;
    }
}

TEST_F(WeaponShop, ChoosingAGunNotOwnedKeepsTheChosenWeapon) {
    Load(kWeaponShop);
    // Gun 1 is one of the two free guns, so this press also makes it the carried weapon. Gun 4
    // below has to be bought first and leaves that at 1.
    Press(Thumb(1));
    EXPECT_EQ(Weapon(), 1);
    Press(Thumb(4));
    EXPECT_EQ(shop().selected, 4);
    EXPECT_FALSE(Active(std::string(kShop) + "/WS_UI/Next"));
    EXPECT_TRUE(Active(std::string(kShop) + "/BuyButton"));
    EXPECT_TRUE(Active(Panel(4)));
    EXPECT_FALSE(Active(Panel(1)));
    EXPECT_EQ(Weapon(), 1);
}

TEST_F(WeaponShop, TheCashRewardUpdatesOnlyTheSelectedPanelUntilTheNextRefresh) {
    Load(kWeaponShop);
    Press(Thumb(3));
    Press(std::string(kShop) + "/WatchVideo");
    EXPECT_EQ(Cash(), shop().cashRewardValue);
    // Pins the amount that the label texts below spell out.
    EXPECT_EQ(shop().cashRewardValue, 5000);
    EXPECT_EQ(TextOf(Panel(3) + "/Description/Cash"), "5000");
    EXPECT_EQ(TextOf(Panel(0) + "/Description/Cash"), "0");
    // Pressing gun 1 refreshes the other panels as well, so gun 0's label catches up from 0 to
    // 5000.
    Press(Thumb(1));
    EXPECT_EQ(TextOf(Panel(0) + "/Description/Cash"), "5000");
}

TEST_F(WeaponShop, ItsNavigationHidesWhenComingFromTheMainMenu) {
    Load(kWeaponShop);
    EXPECT_TRUE(Active(std::string(kShop) + "/WS_UI"));
    // Set by hand to look like an arrival from the main menu. It has to be in place before the
    // load, which is when the shop decides about its navigation.
    game::SceneController::instance->prevSceneNumber = game::SceneController::instance->mainMenuSceneNo;
    Load(kWeaponShop);
    EXPECT_FALSE(Active(std::string(kShop) + "/WS_UI"));
}

TEST_F(WeaponShop, NextAndBackMoveOneBuildIndex) {
    Load(kWeaponShop);
    Press(std::string(kShop) + "/WS_UI/Next");
    EXPECT_EQ(SceneIndex(), kLoading);
    // Next has left the shop, so it is loaded again before Back is tried.
    Load(kWeaponShop);
    Press(std::string(kShop) + "/WS_UI/Back");
    EXPECT_EQ(SceneIndex(), kLevelSelection);
}

// Lists of different lengths in content: only the guns every list has are shown, nothing reads past
// the end of a list.
TEST(WeaponShopLists, ShorterListsLimitTheGunsShown) {
    test::TempDir store;
    Prefs::Open(store.path());
    {
        // The inner block destroys the engine and its objects before the prefs are closed.
        Engine e;
        GameObject* root = GameObject::Create("Shop");
        GameObject* panels = GameObject::Create("Panels", &root->transform());
        GameObject* thumbs = GameObject::Create("Thumbs", &root->transform());
        for (int i = 0; i < 2; ++i) {
            GameObject* panel = GameObject::Create("Panel", &panels->transform());
            panel->AddComponent<game::GunDescription>();
        }
        for (int i = 0; i < 4; ++i)
            GameObject::Create("Thumb", &thumbs->transform());
        // Kept inactive while the component is added and filled, so it wakes with its lists in
        // place.
        root->SetActive(false);
        auto* shop = root->AddComponent<WeaponSelectionController>();
        shop->Content = panels;
        shop->ScrollViewContent = thumbs;
        shop->gunPrices = {0, 100, 0};
        // Now there are two panels, four thumbnails, three prices and one specification. The count
        // below is 2, the least of the first three; the single specification does not lower it.
        shop->gun_specification = {{0.5f, 0.5f, 0.5f, 0.5f}};
        root->SetActive(true);
        e.RunFrames(1);
        EXPECT_EQ(shop->gunCount(), 2);
        EXPECT_EQ(Prefs::GetInt(PrefKeys::Gun(0)), 1);
        // Gun 2 is priced 0 but has no panel, so it lies past the count and is not recorded as
        // owned.
        EXPECT_FALSE(Prefs::HasKey(PrefKeys::Gun(2)));
        // The argument counts from 1: 3 is past the two guns and leaves the selection at 0, while
        // 2 selects index 1.
        shop->HighlightWeapon(3);
        EXPECT_EQ(shop->selected, 0);
        shop->HighlightWeapon(2);
        EXPECT_EQ(shop->selected, 1);
    }
    Prefs::Close();
}

} // namespace
