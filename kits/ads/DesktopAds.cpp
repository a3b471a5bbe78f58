/*
 * Plays the part of an ads SDK with labelled panels. Awake hides the panels; banners are then
 * placed and shown at once, while interstitial and app-open ads must be loaded first and run as a
 * timed sequence. Those two share one sequence handle, so only one covers the screen at a time.
 * The fill flag decides whether loads succeed and banners appear.
 */
#include "kits/ads/DesktopAds.h"

#include "engine/core/EventLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serialize/Fields.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>

namespace kits {

CONVOY_REGISTER(DesktopAds)

void DesktopAds::Reflect(engine::TypeBuilder<DesktopAds>& t) {
    t.Field("topBannerPanel", &DesktopAds::topBannerPanel);
    t.Field("rectBannerPanel", &DesktopAds::rectBannerPanel);
    t.Field("interstitialPanel", &DesktopAds::interstitialPanel);
    t.Field("appOpenPanel", &DesktopAds::appOpenPanel);
    t.Field("unitsPerDp", &DesktopAds::unitsPerDp);
    t.Field("initializeSeconds", &DesktopAds::initializeSeconds);
    t.Field("fullScreenSeconds", &DesktopAds::fullScreenSeconds);
    t.Field("fill", &DesktopAds::fill);
}

namespace {
// Accepts a null panel, so formats with no panel set can go through the same calls.
void Show(engine::RectTransform* panel, bool shown) {
    if (panel) panel->gameObject().SetActive(shown);
}

// Where the panel's pivot and anchors go for each position: a banner hugs its edge or corner.
engine::Vector2 Corner(AdPosition p) {
    switch (p) {
    case AdPosition::Top: return {0.5f, 1.0f};
    case AdPosition::Bottom: return {0.5f, 0.0f};
    case AdPosition::TopLeft: return {0.0f, 1.0f};
    case AdPosition::TopRight: return {1.0f, 1.0f};
    case AdPosition::BottomLeft: return {0.0f, 0.0f};
    case AdPosition::BottomRight: return {1.0f, 0.0f};
    case AdPosition::Center: return {0.5f, 0.5f};
    }
    return {0.5f, 0.5f};
}
} // namespace

void DesktopAds::Awake() {
    for (engine::RectTransform* p : {topBannerPanel.get(), rectBannerPanel.get(), interstitialPanel.get(), appOpenPanel.get()})
        Show(p, false);
}

void DesktopAds::Initialize(std::function<void(const AdapterStatusMap&)> done) {
    float wait = initializeSeconds;
    // The delay and callback are passed as parameters, not captured: parameters are kept in the
    // coroutine's own frame, while captures would die with the temporary lambda before the wait is
    // over.
    StartSequence("Initialize", [](float seconds, std::function<void(const AdapterStatusMap&)> report) -> engine::Sequence {
        co_await engine::WaitRealtime(seconds);
        if (report) report({{"DesktopStandIn", AdapterState::Ready}});
    }(wait, std::move(done)));
}

engine::RectTransform* DesktopAds::Panel(BannerSlot slot) const {
    return slot == BannerSlot::Top ? topBannerPanel.get() : rectBannerPanel.get();
}

void DesktopAds::Place(engine::RectTransform* panel, AdPosition position, AdSize size, const char* format) {
    if (!panel) return;
    engine::Vector2 corner = Corner(position);
    bool fullWidth = size.width <= 0.0f;
    // A full-width banner stretches its anchors from the left edge to the right at the corner's
    // height, so a width delta of 0 means the parent's whole width.
    panel->SetAnchors(fullWidth ? engine::Vector2{0.0f, corner.y} : corner, fullWidth ? engine::Vector2{1.0f, corner.y} : corner);
    // Pivot and anchors share the corner, so position 0 sets the panel flush against it. A 300 x
    // 250 ad at TopRight with unitsPerDp 2 becomes 600 x 500, its top right corner on the
    // parent's.
    panel->SetPivot(corner);
    panel->SetSizeDelta({fullWidth ? 0.0f : size.width * unitsPerDp, size.height * unitsPerDp});
    panel->SetAnchoredPosition({0.0f, 0.0f});
    if (auto* label = panel->GetComponentInChildren<engine::Text>(true)) {
        std::string dims = fullWidth ? "full width x " + std::to_string(static_cast<int>(size.height))
                                     : std::to_string(static_cast<int>(size.width)) + " x " + std::to_string(static_cast<int>(size.height));
        label->SetText(std::string("AD: ") + format + " (" + dims + ")");
    }
    Show(panel, true);
}

void DesktopAds::ShowBanner(BannerSlot slot, AdPosition position, AdSize size) {
    // Counted before the fill test, so requests that bring no ad are included.
    ++requests_[static_cast<int>(slot)];
    if (!fill) return;
    Place(Panel(slot), position, size, slot == BannerSlot::Top ? "banner" : "medium rectangle");
    engine::EventLog::Write(slot == BannerSlot::Top ? "ads banner shown" : "ads rectangle shown");
}

void DesktopAds::HideBanner(BannerSlot slot) {
    Show(Panel(slot), false);
}

bool DesktopAds::BannerShown(BannerSlot slot) const {
    engine::RectTransform* p = Panel(slot);
    return p && p->gameObject().activeSelf();
}

void DesktopAds::ShowInterstitial() {
    // A call refused because another ad is up leaves the loaded flag alone, so this ad can still
    // be shown later.
    if (!interstitialLoaded_ || FullScreenShowing()) return;
    // The sequence gets the flag's address so that one routine can use up and reload either
    // format.
    fullScreen_ = StartSequence("FullScreen", ShowFullScreen(interstitialPanel, "interstitial", &interstitialLoaded_));
}

void DesktopAds::ShowAppOpen() {
    if (!appOpenLoaded_ || FullScreenShowing()) return;
    engine::EventLog::Write("ads app-open");
    fullScreen_ = StartSequence("FullScreen", ShowFullScreen(appOpenPanel, "app-open", &appOpenLoaded_));
}

engine::Sequence DesktopAds::ShowFullScreen(engine::Ref<engine::RectTransform> panel, const char* format, bool* loaded) {
    // Shown ads are used up; the next one loads while this one is on screen.
    *loaded = false;
    Place(panel, AdPosition::Center, {0.0f, 0.0f}, format);
    if (engine::RectTransform* p = panel) {
        // Place has just laid the panel out as a strip of no height; anchors on opposite corners
        // with no size delta make it cover its parent, and the label is rewritten to match.
        p->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        p->SetSizeDelta({0.0f, 0.0f});
        if (auto* label = p->GetComponentInChildren<engine::Text>(true)) label->SetText(std::string("AD: ") + format + " (full screen)");
    }
    // Waits in real time, so a game paused by its time scale does not keep the placeholder up.
    co_await engine::WaitRealtime(fullScreenSeconds);
    // The panel goes before the flag is set again, and fill is read only now, so a change made
    // during the wait decides whether the next ad is ready.
    Show(panel, false);
    *loaded = fill;
}

} // namespace kits
