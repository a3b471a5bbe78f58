/*
 * Runs the weapon shop on index-aligned lists of prices, description panels and thumbnails, where
 * entry i means gun i in each. Start builds the panel and thumbnail lists, fills in the
 * specifications and calls LockGuns, which is the full refresh; HighlightWeapon and Buy change the
 * selection or the preference store and then call it again. Ownership lives in the preference
 * store and is mirrored in gunPrices as a price of 0, so buttons and locks need only look at the
 * price. An owned selection is also passed to the scene controller as the current weapon.
 */
#include "game/frontend/WeaponSelectionController.h"

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Fields.h"
#include "game/core/Cash.h"
#include "game/core/PrefKeys.h"
#include "game/core/RewardedVideoHandler.h"
#include "game/core/SceneController.h"
#include "game/frontend/GunDescription.h"
#include "game/frontend/MenuFlow.h"
#include "game/services/AdsManagerWrapper.h"
#include "game/services/PluginsInitialization.h"
#include "game/weapons/WeaponTable.h"

#include <algorithm>
#include <string>

namespace game {

CONVOY_REGISTER(WeaponSelectionController)

void WeaponSelectionController::Reflect(engine::TypeBuilder<WeaponSelectionController>& t) {
    // m_GunDescriptions and scrollViewLevels are left out because Start rebuilds them from the
    // children of Content and ScrollViewContent.
    t.Field("ScrollViewContent", &WeaponSelectionController::ScrollViewContent);
    t.Field("Content", &WeaponSelectionController::Content);
    t.Field("BuyButton", &WeaponSelectionController::BuyButton);
    t.Field("NextButton", &WeaponSelectionController::NextButton);
    t.Field("VideoNotAvailableScreen", &WeaponSelectionController::VideoNotAvailableScreen);
    t.Field("NotEnoughCashScreen", &WeaponSelectionController::NotEnoughCashScreen);
    t.Field("gun_specification", &WeaponSelectionController::gun_specification);
    t.Field("balance", &WeaponSelectionController::balance);
    t.Field("gunPrices", &WeaponSelectionController::gunPrices);
    t.Field("selected", &WeaponSelectionController::selected);
    t.Field("scrollViewSelected_index", &WeaponSelectionController::scrollViewSelected_index);
    t.Field("scrollViewlock_index", &WeaponSelectionController::scrollViewlock_index);
    t.Field("cashRewardValue", &WeaponSelectionController::cashRewardValue);
    t.Field("WS_UI", &WeaponSelectionController::WS_UI);
    t.Operation("HighlightWeapon", &WeaponSelectionController::HighlightWeapon);
    t.Operation("Buy", &WeaponSelectionController::Buy);
    t.Operation("WatchVideo", &WeaponSelectionController::WatchVideo);
    t.Operation("onRewardedVideoCompleted", &WeaponSelectionController::onRewardedVideoCompleted);
    t.Operation("GetCashReward", &WeaponSelectionController::GetCashReward);
    t.Operation("NextScene", &WeaponSelectionController::NextScene);
    t.Operation("PreviousScene", &WeaponSelectionController::PreviousScene);
    t.Operation("NoRewardForUser", &WeaponSelectionController::NoRewardForUser);
    t.Operation("CloseVideoNotAvailableScreen", &WeaponSelectionController::CloseVideoNotAvailableScreen);
    t.Operation("CloseNotEnoughCashScreen", &WeaponSelectionController::CloseNotEnoughCashScreen);
}

namespace {
void Show(engine::GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

bool Owned(int gun) { return engine::Prefs::GetInt(PrefKeys::Gun(gun)) == 1; }

engine::GameObject* ChildOf(engine::GameObject* parent, int index) {
    engine::Transform* t = parent ? parent->transform().GetChild(index) : nullptr;
    return t ? &t->gameObject() : nullptr;
}
} // namespace

int WeaponSelectionController::gunCount() const {
    // The shorter list sets the limit: 6 prices and 5 panels give 5 guns, so an index below it
    // fits both lists. Thumbnails are not counted here; LockGuns bounds them separately.
    return static_cast<int>(std::min(gunPrices.size(), m_GunDescriptions.size()));
}

GunDescription* WeaponSelectionController::Panel(int index) const {
    if (index < 0 || index >= static_cast<int>(m_GunDescriptions.size())) return nullptr;
    GunDescription* d = m_GunDescriptions[static_cast<size_t>(index)];
    if (d && !d->HasParts()) d->FindParts();
    return d;
}

void WeaponSelectionController::Start() {
    if (SceneController* flow = SceneController::instance) {
        int scene = engine::Engine::Current().activeScene().buildIndex();
        // The next and back controls are hidden when the previous scene was the main menu or when
        // the shop is open inside the gameplay scene.
        if (flow->prevSceneNumber == flow->mainMenuSceneNo || scene == flow->GameplaySceneNo())
            Show(WS_UI, false);
    }
    Show(VideoNotAvailableScreen, false);
    Show(NotEnoughCashScreen, false);

    // A child of Content without a GunDescription still takes an entry, a null one, because
    // dropping it would shift the panels after it to the wrong guns. Panel's callers test for that
    // null.
    m_GunDescriptions.clear();
    if (engine::GameObject* c = Content)
        for (engine::Transform* panel : c->transform().children())
            m_GunDescriptions.emplace_back(panel->gameObject().GetComponent<GunDescription>());
    scrollViewLevels.clear();
    if (engine::GameObject* c = ScrollViewContent)
        for (engine::Transform* thumb : c->transform().children())
            scrollViewLevels.emplace_back(&thumb->gameObject());
    if (gunPrices.size() != m_GunDescriptions.size() || gunPrices.size() != scrollViewLevels.size() ||
        gunPrices.size() != gun_specification.size())
        engine::Log::Warning("WeaponSelectionController on '", gameObject().Path(), "': ", gunPrices.size(),
                             " prices, ", gun_specification.size(), " specifications, ",
                             m_GunDescriptions.size(), " panels and ", scrollViewLevels.size(),
                             " thumbnails; only the guns all of them have are shown");

    LockView();
    LockGuns();
}

void WeaponSelectionController::LockView() {
    // With a balance table set, the specifications from the scene are replaced before any slider
    // is filled; without one they are used as they stand.
    if (balance) gun_specification = balance->ShopSpecifications();
    int n = static_cast<int>(std::min(gun_specification.size(), m_GunDescriptions.size()));
    for (int i = 0; i < n; ++i)
        SetGunSpecifications(i);
}

void WeaponSelectionController::SetGunSpecifications(int index) {
    if (index < 0 || index >= static_cast<int>(gun_specification.size())) return;
    if (GunDescription* d = Panel(index)) d->SetSpecification(gun_specification[static_cast<size_t>(index)]);
}

void WeaponSelectionController::LockGuns() {
    for (int i = 0; i < gunCount(); ++i) {
        // Has to run before the thumbnails are updated, since it sets an owned gun's price to 0
        // and the lock below is decided from that price.
        SettingGunProperties(i);
        if (GunDescription* d = Panel(i)) d->gameObject().SetActive(i == selected);
    }
    int thumbs = static_cast<int>(std::min(scrollViewLevels.size(), gunPrices.size()));
    for (int i = 0; i < thumbs; ++i) {
        engine::GameObject* thumb = scrollViewLevels[static_cast<size_t>(i)];
        Show(ChildOf(thumb, scrollViewSelected_index), i == selected);
        Show(ChildOf(thumb, scrollViewlock_index), gunPrices[static_cast<size_t>(i)] != 0);
    }
    // What the shop shows, for runs without a screen.
    std::string owned;
    for (int i = 0; i < gunCount(); ++i)
        if (gunPrices[static_cast<size_t>(i)] == 0) owned += " " + std::to_string(i);
    engine::EventLog::Write("weapon shop: cash " +
                            std::to_string(engine::Prefs::GetInt(PrefKeys::PlayerCash)) + ", gun " +
                            std::to_string(selected) + " selected, owned" + owned);
}

void WeaponSelectionController::SettingGunProperties(int index) {
    if (index < 0 || index >= gunCount()) return;
    int& price = gunPrices[static_cast<size_t>(index)];
    // Guns that cost nothing are owned; the key is written once rather than on every refresh.
    if (price == 0 && !Owned(index)) engine::Prefs::SetInt(PrefKeys::Gun(index), 1);
    // A gun bought in an earlier session can still carry its price from the scene; the stored key
    // clears it here. For example, a price of 3000 with the key at 1 becomes 0, and the panel
    // shows no lock.
    if (Owned(index)) price = 0;

    if (GunDescription* d = Panel(index)) {
        d->SetCash(engine::Prefs::GetInt(PrefKeys::PlayerCash));
        d->SetPrice(price);
        d->ShowLock(price != 0);
    }
    // These buttons belong to the selected gun, not to index. LockGuns repeats this for each gun,
    // so the last pass decides, and by then the selected gun's price has been settled too.
    if (selected >= 0 && selected < gunCount()) {
        bool toBuy = gunPrices[static_cast<size_t>(selected)] != 0;
        Show(BuyButton, toBuy);
        Show(NextButton, !toBuy);
        // Only an owned gun is handed on; while a gun still to buy is selected, currentWeapon
        // keeps its earlier value.
        if (Owned(selected))
            if (SceneController* flow = MenuFlow("WeaponSelectionController")) flow->currentWeapon = selected;
    }
}

void WeaponSelectionController::HighlightWeapon(int gunNo) {
    if (gunNo < 1 || gunNo > gunCount()) {
        engine::Log::Warning("WeaponSelectionController: no gun ", gunNo, " (", gunCount(), " guns)");
        return;
    }
    // The buttons count from 1 and the lists from 0: gunNo 3 selects index 2.
    selected = gunNo - 1;
    LockGuns();
}

void WeaponSelectionController::Buy() {
    if (selected < 0 || selected >= gunCount()) return;
    int price = gunPrices[static_cast<size_t>(selected)];
    int cash = engine::Prefs::GetInt(PrefKeys::PlayerCash);
    // Cash equal to the price is enough: 3000 for a gun at 3000 leaves 0.
    if (cash < price) {
        Show(NotEnoughCashScreen, true);
        return;
    }
    engine::Prefs::SetInt(PrefKeys::PlayerCash, cash - price);
    engine::Prefs::SetInt(PrefKeys::Gun(selected), 1);
    // Has to follow the writes, as it reads the key back to set the price to 0, lift the lock and
    // swap the buy button for the next button.
    LockGuns();
}

void WeaponSelectionController::WatchVideo() {
    // Without an ads manager the reward is paid directly; with one whose plugins are not
    // initialized yet, the press does nothing.
    if (!AdsManagerWrapper::Instance) {
        GetCashReward();
        return;
    }
    if (!PluginsInitialization::isPluginInitialized) return;
    // The callbacks hold a Ref and test it, because the answer may come after this shop has gone
    // with its scene.
    engine::Ref<WeaponSelectionController> self = this;
    RewardedVideoHandler::RequestVideo(
        RewardedVideoType::LevelReward,
        [self] {
            if (self) self->onRewardedVideoCompleted();
        },
        [self] {
            if (self) self->NoRewardForUser();
        });
}

void WeaponSelectionController::onRewardedVideoCompleted() {
    RewardedVideoHandler::CompleteOnce([this] { GetCashReward(); });
}

void WeaponSelectionController::GetCashReward() {
    int cash = AddPlayerCash(cashRewardValue);
    // Only the selected panel is updated; the others get the new amount from SettingGunProperties
    // at the next LockGuns.
    if (GunDescription* d = Panel(selected)) d->SetCash(cash);
}

void WeaponSelectionController::NextScene() {
    if (SceneController* flow = MenuFlow("WeaponSelectionController.NextScene")) flow->NextScene();
}

void WeaponSelectionController::PreviousScene() {
    if (SceneController* flow = MenuFlow("WeaponSelectionController.PreviousScene")) flow->PreviousScene();
}

void WeaponSelectionController::NoRewardForUser() { Show(VideoNotAvailableScreen, true); }
void WeaponSelectionController::CloseVideoNotAvailableScreen() { Show(VideoNotAvailableScreen, false); }
void WeaponSelectionController::CloseNotEnoughCashScreen() { Show(NotEnoughCashScreen, false); }

} // namespace game
