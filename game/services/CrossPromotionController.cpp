/*
 * Moves the shared cross-promotion button to this panel's chosen spot and shows it when its files
 * are ready. OnEnable starts the Show sequence, which waits for the shared instance, copies the
 * layout, then waits again for the files. OnDisable hides the button if the instance exists.
 */
#include "game/services/CrossPromotionController.h"

#include "engine/core/GameObject.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/RectTransform.h"
#include "kits/crosspromo/CrossPromotion.h"

namespace game {

CONVOY_REGISTER(CrossPromotionController)

namespace {
constexpr double kSettleSeconds = 0.5;
} // namespace

void CrossPromotionController::Reflect(engine::TypeBuilder<CrossPromotionController>& t) {
    t.Field("adButtonRectTransform", &CrossPromotionController::adButtonRectTransform);
    t.Field("shouldShowMoreAppsBtn", &CrossPromotionController::shouldShowMoreAppsBtn);
}

void CrossPromotionController::OnEnable() { StartSequence("Show", Show()); }

void CrossPromotionController::OnDisable() {
    if (kits::CrossPromotion* cp = kits::CrossPromotion::instance) cp->HideAdButton();
}

engine::Sequence CrossPromotionController::Show() {
    co_await engine::WaitUntil([] { return static_cast<bool>(kits::CrossPromotion::instance); });
    kits::CrossPromotion* cp = kits::CrossPromotion::instance;
    if (engine::GameObject* more = cp->moreAppsBtn) more->SetActive(false);
    engine::RectTransform* place = adButtonRectTransform;
    engine::GameObject* button = cp->adButton;
    // Without a chosen place or a button, the layout step is skipped and the button stays where it
    // was.
    if (place && button)
        if (auto* rect = button->GetComponent<engine::RectTransform>()) {
            rect->SetAnchors(place->anchorMin(), place->anchorMax());
            rect->SetPivot(place->pivot());
            rect->SetSizeDelta(place->sizeDelta());
            rect->SetAnchoredPosition(place->anchoredPosition());
        }
    co_await engine::WaitRealtime(kSettleSeconds);
    // The readiness test looks the instance up on every poll, so if it goes away the wait simply
    // continues until one is there and ready.
    co_await engine::WaitUntil([] {
        kits::CrossPromotion* p = kits::CrossPromotion::instance;
        return p && p->filesLoadedAndReady;
    });
    // Looked up afresh because `cp` was taken before the waits and may no longer be valid.
    if (kits::CrossPromotion* p = kits::CrossPromotion::instance) p->ShowAdButton();
}

} // namespace game
